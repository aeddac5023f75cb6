#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "framework/filelock.h"
#include "framework/logging.h"

FileLock::FileLock(const QString& path, int timeoutMs) : m_handle(-1) {
    const int fd = open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCWarning(lcFile) << "cannot open the lock" << path << ":" << std::strerror(errno);
        return;
    }
    m_handle = fd;
    m_held = WaitForTurn(path, timeoutMs, [&] {
        int rc;
        do rc = flock(fd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc == 0) return Attempt::Taken;
        if (errno == EWOULDBLOCK) return Attempt::Busy;
        // A file system without locks: saves there go on unlocked.
        qCWarning(lcFile) << "cannot lock" << path << ":" << std::strerror(errno);
        return Attempt::Failed;
    });
}

FileLock::~FileLock() {
    // Closing the last descriptor of the open file lets go of the lock.
    if (m_handle >= 0) close(static_cast<int>(m_handle));
}
