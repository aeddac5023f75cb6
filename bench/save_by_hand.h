// The baseline of every save benchmark: the same bytes written by hand to a temporary file,
// synced, renamed over the target, and the folder synced, as a careful save must do.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <cstdio>

// True when every step succeeded.
inline bool SaveByHand(const QByteArray& bytes, const QByteArray& path, const QByteArray& folder) {
    const QByteArray temp = path + ".tmp";
    const int fd = open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const bool written =
        fd >= 0 && write(fd, bytes.constData(), bytes.size()) == bytes.size() && fsync(fd) == 0;
    const bool closed = fd >= 0 && close(fd) == 0;
    if (!written || !closed || std::rename(temp.constData(), path.constData()) != 0) return false;
    const int dir = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = dir >= 0 && fsync(dir) == 0;
    if (dir >= 0) close(dir);
    return synced;
}
