#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>

#include "framework/diskfile.h"
#include "framework/fileexception.h"
#include "framework/logging.h"

namespace {

[[noreturn]] void ThrowErrno(int error, const QString& path) {
    throw CFileException(FileErrorCauseFromErrno(error, path));
}

[[noreturn]] void ThrowNotRegular() {
    throw CFileException(FileErrorCause::AccessDenied);
}

// The file a save writes: path with its links followed, even when the last one dangles.
QString FollowLinks(const QString& path) {
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth) info.setFile(info.symLinkTarget());
    // A loop of links: the save fails on it with the system's own error.
    return info.isSymLink() ? path : info.filePath();
}

// A name beside the target that is never longer than the system allows when the target's own
// name is allowed: a dot, at most 32 bytes of that name for the user to recognise, a random tail.
QString TemporaryName(const QString& target) {
    const QFileInfo info(target);
    QString stem = info.fileName();
    while (QFile::encodeName(stem).size() > 32) stem.chop(1);
    if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString tail;
    for (int i = 0; i < 6; ++i) {
        tail += QChar::fromLatin1(kLetters[QRandomGenerator::global()->bounded(36)]);
    }
    return info.dir().filePath(QStringLiteral(".") + stem + QStringLiteral("-") + tail);
}

// Some file systems cannot sync at all (EINVAL); for them a save is as safe as it can be.
bool Synced(int fd, int (*sync)(int)) {
    int rc;
    do rc = sync(fd);
    while (rc != 0 && errno == EINTR);
    return rc == 0 || errno == EINVAL;
}

FileStamp StampOf(const struct stat& st) {
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    stamp.size = static_cast<int64_t>(st.st_size);
    stamp.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

// Holds an exclusive lock on an open folder until it goes; closing the folder lets go of it.
// A file system without locks saves unlocked, as before there were locks.
void LockFolder(int folder) {
    int rc;
    do rc = flock(folder, LOCK_EX);
    while (rc != 0 && errno == EINTR);
}

}  // namespace

FileStamp StampOfPath(const QString& path) {
    struct stat st;
    if (stat(QFile::encodeName(path).constData(), &st) != 0) return FileStamp();
    return StampOf(st);
}

FileStamp StampOfHandle(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return FileStamp();
    return StampOf(st);
}

bool MayWriteFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (stat(name.constData(), &st) != 0) return true;
    return faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) == 0;
}

void IgnoreFileSizeSignal() {
    signal(SIGXFSZ, SIG_IGN);
}

void OpenForReading(QFile& file, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    // Looked at first, so that nothing that could block is ever opened.
    if (stat(name.constData(), &st) != 0) ThrowErrno(errno, path);
    if (!S_ISREG(st.st_mode)) ThrowNotRegular();
    // The file may have been swapped for a FIFO since: open it without waiting and look again.
    const int fd = open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) ThrowErrno(errno, path);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        ThrowNotRegular();
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        close(fd);
        throw CFileException(FileErrorCause::Unspecified);
    }
}

SaveFile::~SaveFile() {
    Abandon();
}

void SaveFile::Abandon() {
    m_file.close();
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    if (!m_temp.isEmpty()) unlink(QFile::encodeName(m_temp).constData());
    m_temp.clear();
}

void SaveFile::Fail(int error) {
    Abandon();
    ThrowErrno(error, m_path);
}

void SaveFile::Open() {
    m_target = FollowLinks(m_path);
    const QByteArray target = QFile::encodeName(m_target);
    mode_t mode = 0666;  // a new file: what the umask allows
    bool exists = false;
    struct stat st;
    if (stat(target.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) ThrowNotRegular();
        // A write-protected file is not replaced behind its protection's back.
        if (faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0) {
            ThrowErrno(errno, m_path);
        }
        mode = st.st_mode & 0777;
        exists = true;
    } else if (errno != ENOENT) {
        ThrowErrno(errno, m_path);
    }
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_temp = TemporaryName(m_target);
        m_fd = open(QFile::encodeName(m_temp).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
        if (m_fd < 0) {
            const int error = errno;
            m_temp.clear();
            if (error != EEXIST || attempt == 100) ThrowErrno(error, m_path);
        }
    }
    // The umask may have taken bits the old file had. A file system without modes keeps its own.
    if (exists) (void)fchmod(m_fd, mode);
    if (!m_file.open(m_fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                     QFileDevice::DontCloseHandle)) {
        Fail(EBADF);
    }
}

void SaveFile::Commit(const FileStamp* expected) {
    const QByteArray target = QFile::encodeName(m_target);
    // A file system reports some write failures only here.
    if (!Synced(m_fd, fdatasync)) Fail(errno);
    const FileStamp temporary = StampOfHandle(m_fd);
    m_file.close();
    const int fd = m_fd;
    m_fd = -1;
    if (close(fd) != 0) Fail(errno);
    // A folder that may be written but not read can be neither locked nor synced; the file
    // itself is synced.
    const int folder = open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 && errno != EACCES) Fail(errno);
    if (folder < 0) {
        qCWarning(lcFile) << "cannot open the folder of" << m_target
                          << "to lock and sync it; the file alone is synced";
    }
    if (folder >= 0) LockFolder(folder);
    if (expected != nullptr && ChangedOutside(*expected, StampOfPath(m_target))) {
        if (folder >= 0) close(folder);
        Abandon();
        throw FileChangedOutside();
    }
    if (rename(QFile::encodeName(m_temp).constData(), target.constData()) != 0) {
        const int error = errno;
        if (folder >= 0) close(folder);
        Fail(error);
    }
    m_temp.clear();
    m_replaced = true;
    // Looked at while the lock still holds: any later change is someone else's. Should the
    // file be another already, the version written is what this save knows.
    m_written = StampOfPath(m_target);
    if (m_written.inode != temporary.inode || m_written.device != temporary.device) {
        m_written = temporary;
    }
    if (folder < 0) return;
    // The look and the rename are done: other saves need not wait for the disk.
    flock(folder, LOCK_UN);
    // Without this, a power loss could bring the old file back after the save was reported.
    const bool synced = Synced(folder, fsync);
    const int error = errno;
    close(folder);
    if (!synced) ThrowErrno(error, m_path);
}

void SaveWholeFile(const QString& path, const QByteArray& bytes) {
    const QString folder = QFileInfo(path).absolutePath();
    errno = 0;
    if (!QDir().mkpath(folder)) {
        throw CFileException(FileErrorCauseFromErrno(errno != 0 ? errno : EACCES, folder));
    }
    SaveFile file(path);
    file.Open();
    if (file.Device().write(bytes) != bytes.size()) {
        throw CFileException(FileErrorCauseOf(file.Device(), errno));
    }
    file.Commit();
}
