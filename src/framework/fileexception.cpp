/*
 * Turns the errors of failed file operations into a small set of causes and each cause into a text
 * for the user. An errno is mapped first; without one, a folder standing at the path and then Qt's
 * own error code decide. The message step needs only the cause and the path, so it also serves
 * causes that came from elsewhere. Nothing is kept between calls, but the folder checks look at
 * the disk as it is at that moment.
 */
#include "framework/fileexception.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <cerrno>

#include "framework/frameworkstrings.h"

namespace {

// An empty path counts as not missing, so ENOENT without a path stays "file not found". With /a
// present but /a/b absent, /a/b/list gives true.
bool FolderIsMissing(const QString& path) {
    return !path.isEmpty() && !QFileInfo(QFileInfo(path).absolutePath()).isDir();
}

}  // namespace

// Some of these names share one value on some systems (EWOULDBLOCK is EAGAIN on Linux), and a
// second case with the same value does not compile.
FileErrorCause FileErrorCauseFromErrno(int error, const QString& path) {
    switch (error) {
        case ENOENT:
            return FolderIsMissing(path) ? FileErrorCause::BadPath : FileErrorCause::FileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
        case EINVAL:
            return FileErrorCause::BadPath;
        case EMFILE:
        case ENFILE:
            return FileErrorCause::TooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return FileErrorCause::AccessDenied;
        case EBADF:
            return FileErrorCause::InvalidFile;
        case EMLINK:
            return FileErrorCause::DirectoryFull;
        case ESPIPE:
        case EOVERFLOW:
            return FileErrorCause::BadSeek;
        case EIO:
        case ENXIO:
        case ENODEV:
            return FileErrorCause::HardIO;
        case EBUSY:
        case ETXTBSY:
            return FileErrorCause::SharingViolation;
        case EAGAIN:
        case EDEADLK:
        case ENOLCK:
            return FileErrorCause::LockViolation;
        case ENOSPC:
#ifdef EDQUOT  // not every C library has quotas
        case EDQUOT:
#endif
        case EFBIG:
            return FileErrorCause::DiskFull;
        default:
            return FileErrorCause::Unspecified;
    }
}

// The errno must be saved before any other call can overwrite it; 0 sends the choice on to the
// checks below.
FileErrorCause FileErrorCauseOf(const QFileDevice& file, int error) {
    const QString path = file.fileName();
    if (error != 0) return FileErrorCauseFromErrno(error, path);
    // Qt refuses some cases itself without a failing system call, a folder in place of the file
    // among them.
    if (QFileInfo(path).isDir()) return FileErrorCause::AccessDenied;
    // Plain read and write errors say nothing of the reason, so they end as Unspecified.
    switch (file.error()) {
        case QFileDevice::ResourceError:
            return FileErrorCause::DiskFull;
        case QFileDevice::PermissionsError:
            return FileErrorCause::AccessDenied;
        case QFileDevice::PositionError:
            return FileErrorCause::BadSeek;
        default:
            return FileErrorCause::Unspecified;
    }
}

QString FileErrorMessage(FileErrorCause cause, const QString& path) {
    using namespace FrameworkText;
    // Set beforehand, so that a value outside the enum still gets a message.
    const char* text = kFileUnspecified;
    switch (cause) {
        case FileErrorCause::Unspecified:
            break;
        case FileErrorCause::FileNotFound:
            text = kFileNotFound;
            break;
        case FileErrorCause::BadPath:
            text = kFileBadPath;
            break;
        case FileErrorCause::TooManyOpenFiles:
            text = kFileTooManyOpenFiles;
            break;
        case FileErrorCause::AccessDenied:
            text = kFileAccessDenied;
            break;
        case FileErrorCause::InvalidFile:
            text = kFileInvalidFile;
            break;
        case FileErrorCause::DirectoryFull:
            text = kFileDirectoryFull;
            break;
        case FileErrorCause::BadSeek:
            text = kFileBadSeek;
            break;
        case FileErrorCause::HardIO:
            text = kFileHardIO;
            break;
        case FileErrorCause::SharingViolation:
            text = kFileSharingViolation;
            break;
        case FileErrorCause::LockViolation:
            text = kFileLockViolation;
            break;
        case FileErrorCause::DiskFull:
            text = kFileDiskFull;
            break;
    }
    // The path goes in after Tr, which so receives the fixed text with its marker unfilled.
    return Tr(text).arg(QDir::toNativeSeparators(path));
}
