// FileStamp: what tells one version of a file from another without reading it (device, inode,
// size, modification and change time to the nanosecond), so that a document notices when its file
// was changed by someone else since it last read or wrote it.
#pragma once

#include <QString>
#include <cstdint>

struct FileStamp {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;

    bool operator==(const FileStamp& other) const {
        return exists == other.exists && device == other.device && inode == other.inode &&
               size == other.size && modifiedNs == other.modifiedNs &&
               changedNs == other.changedNs;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// The stamp of the file at path, links followed; exists is false when there is no file there
// (or it cannot be looked at).
FileStamp StampOfPath(const QString& path);
// The stamp of an open file.
FileStamp StampOfHandle(int fd);

// Was the file written by someone else? Only when there is a file now and it is not the version
// recorded: a file that was deleted, or never there, may be written again without asking.
inline bool ChangedOutside(const FileStamp& recorded, const FileStamp& now) {
    return now.exists && now != recorded;
}
