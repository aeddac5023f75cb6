#include "framework/fileexception.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <cerrno>

namespace {

bool FolderIsMissing(const QString& path) {
    return !path.isEmpty() && !QFileInfo(QFileInfo(path).absolutePath()).isDir();
}

}  // namespace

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
        case EDQUOT:
        case EFBIG:
            return FileErrorCause::DiskFull;
        default:
            return FileErrorCause::Unspecified;
    }
}

FileErrorCause FileErrorCauseOf(const QFileDevice& file, int error) {
    const QString path = file.fileName();
    if (error != 0) return FileErrorCauseFromErrno(error, path);
    // Qt refuses some cases itself without a failing system call, a folder in place of the file
    // among them.
    if (QFileInfo(path).isDir()) return FileErrorCause::AccessDenied;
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
    const char* text = "%1 へのアクセス中に不明なエラーが発生しました。";
    switch (cause) {
        case FileErrorCause::Unspecified:
            break;
        case FileErrorCause::FileNotFound:
            text = "%1 が見つかりませんでした。";
            break;
        case FileErrorCause::BadPath:
            text = "%1 に正しくないパスが含まれています。";
            break;
        case FileErrorCause::TooManyOpenFiles:
            text = "開いているファイルが多すぎるため、%1 を開けませんでした。";
            break;
        case FileErrorCause::AccessDenied:
            text = "%1 へのアクセスは拒否されました。";
            break;
        case FileErrorCause::InvalidFile:
            text = "正しくないファイル ハンドルが %1 に関連付けられていました。";
            break;
        case FileErrorCause::DirectoryFull:
            text = "%1 を作成できませんでした。そのディレクトリはいっぱいです。";
            break;
        case FileErrorCause::BadSeek:
            text = "%1 のシークに失敗しました。";
            break;
        case FileErrorCause::HardIO:
            text = "%1 へのアクセス中にハードウェア I/O エラーが報告されました。";
            break;
        case FileErrorCause::SharingViolation:
            text = "%1 へのアクセス中に共有違反が発生しました。";
            break;
        case FileErrorCause::LockViolation:
            text = "%1 へのアクセス中にロック違反が発生しました。";
            break;
        case FileErrorCause::DiskFull:
            text = "%1 へのアクセス中にディスクがいっぱいになりました。";
            break;
    }
    return QString::fromUtf8(text).arg(QDir::toNativeSeparators(path));
}
