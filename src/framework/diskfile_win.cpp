#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <cerrno>
#include <string>

#include "framework/diskfile.h"
#include "framework/fileexception.h"
#include "framework/logging.h"

// Windows' own calls with wide paths throughout: a name in any script reaches the file system
// as it is, never through the ANSI code page.
namespace {

// The path as Windows takes it: native separators, and past the old length limit the prefix
// that lifts it.
std::wstring WidePath(const QString& path) {
    QString native = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (native.size() >= MAX_PATH - 12 && !native.startsWith(QLatin1String("\\\\?\\"))) {
        native = native.startsWith(QLatin1String("\\\\"))
                     ? QStringLiteral("\\\\?\\UNC\\") + native.mid(2)
                     : QStringLiteral("\\\\?\\") + native;
    }
    return native.toStdWString();
}

bool FolderIsMissing(const QString& path) {
    return !QFileInfo(QFileInfo(path).absolutePath()).isDir();
}

FileErrorCause CauseOf(DWORD error, const QString& path) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
            return FolderIsMissing(path) ? FileErrorCause::BadPath : FileErrorCause::FileNotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_DIRECTORY:
            return FileErrorCause::BadPath;
        case ERROR_TOO_MANY_OPEN_FILES:
            return FileErrorCause::TooManyOpenFiles;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_CURRENT_DIRECTORY:
        case ERROR_NETWORK_ACCESS_DENIED:
            return FileErrorCause::AccessDenied;
        case ERROR_INVALID_HANDLE:
            return FileErrorCause::InvalidFile;
        case ERROR_CANNOT_MAKE:
            return FileErrorCause::DirectoryFull;
        case ERROR_SEEK:
        case ERROR_NEGATIVE_SEEK:
            return FileErrorCause::BadSeek;
        case ERROR_CRC:
        case ERROR_GEN_FAILURE:
        case ERROR_IO_DEVICE:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_NOT_READY:
        case ERROR_SECTOR_NOT_FOUND:
            return FileErrorCause::HardIO;
        case ERROR_SHARING_VIOLATION:
            return FileErrorCause::SharingViolation;
        case ERROR_LOCK_VIOLATION:
            return FileErrorCause::LockViolation;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_FILE_TOO_LARGE:
            return FileErrorCause::DiskFull;
        default:
            return FileErrorCause::Unspecified;
    }
}

[[noreturn]] void ThrowError(DWORD error, const QString& path) {
    throw CFileException(CauseOf(error, path));
}

[[noreturn]] void ThrowNotRegular() {
    throw CFileException(FileErrorCause::AccessDenied);
}

// An open handle, closed when it goes.
class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : m_h(h) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool ok() const { return m_h != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_h; }
    HANDLE release() {
        const HANDLE h = m_h;
        m_h = INVALID_HANDLE_VALUE;
        return h;
    }
    void reset() {
        if (ok()) CloseHandle(m_h);
        m_h = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_h;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A handle that only looks at the file (or folder) at path, links followed.
HANDLE OpenToLookAt(const QString& path) {
    return CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// A file on a disk, not a folder, a device (CON, NUL, a serial port) or a pipe.
bool IsRegular(HANDLE h) {
    if (GetFileType(h) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info)) return false;
    return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

int64_t Nanoseconds(const LARGE_INTEGER& time) {
    // 100 ns ticks since 1601; the stamp only compares them.
    return static_cast<int64_t>(time.QuadPart) * 100;
}

FileStamp StampOfWinHandle(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info;
    FILE_BASIC_INFO times;
    if (!GetFileInformationByHandle(h, &info) ||
        !GetFileInformationByHandleEx(h, FileBasicInfo, &times, sizeof times)) {
        return FileStamp();
    }
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    stamp.size =
        static_cast<int64_t>(static_cast<uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
    stamp.modifiedNs = Nanoseconds(times.LastWriteTime);
    stamp.changedNs = Nanoseconds(times.ChangeTime);
    return stamp;
}

// The file a save writes: path with its symbolic links followed (a shortcut is a file of its
// own, as Explorer's "save" treats it).
QString FollowLinks(const QString& path) {
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymbolicLink(); ++depth) {
        info.setFile(info.symLinkTarget());
    }
    return info.isSymbolicLink() ? path : info.filePath();
}

// A name beside the target: a dot, at most 32 characters of its name for the user to
// recognise, a random tail.
QString TemporaryName(const QString& target) {
    const QFileInfo info(target);
    QString stem = info.fileName().left(32);
    if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString tail;
    for (int i = 0; i < 6; ++i) {
        tail += QChar::fromLatin1(kLetters[QRandomGenerator::global()->bounded(36)]);
    }
    return info.dir().filePath(QStringLiteral(".") + stem + QStringLiteral("-") + tail);
}

// A folder cannot be locked on Windows: every save of ours locks this hidden file in the
// folder instead, and leaves it there (removing it would let two saves lock two files).
constexpr wchar_t kLockName[] = L".quonda.lock";

HANDLE LockFolder(const QString& folder) {
    std::wstring name = WidePath(folder);
    if (!name.empty() && name.back() != L'\\') name += L'\\';
    name += kLockName;
    const HANDLE h =
        CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return h;
    OVERLAPPED at{};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
        CloseHandle(h);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

void UnlockFolder(HANDLE h) {
    OVERLAPPED at{};
    UnlockFileEx(h, 0, 1, 0, &at);
    CloseHandle(h);
}

// Another program (a virus scanner, the search indexer) may hold the target for a moment.
bool MoveOver(const std::wstring& from, const std::wstring& to, DWORD& error) {
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION || attempt == 4) return false;
        QThread::msleep(20);
    }
}

}  // namespace

FileStamp StampOfPath(const QString& path) {
    const Handle h(OpenToLookAt(path));
    if (!h.ok()) return FileStamp();
    return StampOfWinHandle(h.get());
}

FileStamp StampOfHandle(int fd) {
    const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (h == INVALID_HANDLE_VALUE) return FileStamp();
    return StampOfWinHandle(h);
}

bool MayWriteFile(const QString& path) {
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (attributes & FILE_ATTRIBUTE_READONLY) return false;
    // The file's access list; a file another program has open is still ours to write.
    const Handle h(CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return h.ok() || GetLastError() != ERROR_ACCESS_DENIED;
}

void IgnoreFileSizeSignal() {
    // Windows has no file-size signal: a write past a limit fails with its error.
}

void OpenForReading(QFile& file, const QString& path) {
    // Opening a pipe or a device neither waits nor reads from it; it is refused right after.
    Handle h(CreateFileW(WidePath(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.ok()) {
        const DWORD error = GetLastError();
        // A folder opened as a file answers "access denied", as on the other systems.
        ThrowError(error, path);
    }
    if (!IsRegular(h.get())) ThrowNotRegular();
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h.get()), _O_RDONLY | _O_BINARY);
    if (fd < 0) throw CFileException(FileErrorCause::TooManyOpenFiles);
    h.release();
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        _close(fd);
        throw CFileException(FileErrorCause::Unspecified);
    }
}

SaveFile::~SaveFile() {
    Abandon();
}

void SaveFile::Abandon() {
    m_file.close();
    if (m_fd >= 0) _close(m_fd);
    m_fd = -1;
    if (!m_temp.isEmpty()) DeleteFileW(WidePath(m_temp).c_str());
    m_temp.clear();
}

void SaveFile::Fail(int error) {
    Abandon();
    ThrowError(static_cast<DWORD>(error), m_path);
}

void SaveFile::Open() {
    m_target = FollowLinks(m_path);
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    {
        const Handle existing(OpenToLookAt(m_target));
        if (existing.ok()) {
            if (!IsRegular(existing.get())) ThrowNotRegular();
            BY_HANDLE_FILE_INFORMATION info;
            if (!GetFileInformationByHandle(existing.get(), &info)) {
                ThrowError(GetLastError(), m_path);
            }
            // A write-protected file is not replaced behind its protection's back.
            if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
                ThrowError(ERROR_ACCESS_DENIED, m_path);
            }
            // The new version keeps what the old one was marked (hidden, not indexed...).
            attributes = info.dwFileAttributes &
                         (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
            if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
        } else if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND) {
            ThrowError(error, m_path);
        }
    }
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int attempt = 0; h == INVALID_HANDLE_VALUE; ++attempt) {
        m_temp = TemporaryName(m_target);
        // Shared with nobody: no one reads a half-written version.
        h = CreateFileW(WidePath(m_temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes,
                        nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            m_temp.clear();
            if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100) {
                ThrowError(error, m_path);
            }
        }
    }
    m_fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (m_fd < 0) {
        CloseHandle(h);
        Fail(ERROR_TOO_MANY_OPEN_FILES);
    }
    if (!m_file.open(m_fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                     QFileDevice::DontCloseHandle)) {
        Fail(ERROR_INVALID_HANDLE);
    }
}

void SaveFile::Commit(const FileStamp* expected) {
    const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(m_fd));
    // A file system reports some write failures only here.
    if (!FlushFileBuffers(h)) Fail(static_cast<int>(GetLastError()));
    const FileStamp temporary = StampOfWinHandle(h);
    m_file.close();
    const int fd = m_fd;
    m_fd = -1;
    if (_close(fd) != 0) Fail(ERROR_WRITE_FAULT);
    // A folder where no lock file can be made (read-only for us but for the new file's name,
    // say) saves unlocked; the file itself is flushed.
    const HANDLE lock = LockFolder(QFileInfo(m_target).absolutePath());
    if (lock == INVALID_HANDLE_VALUE) {
        qCWarning(lcFile) << "cannot lock the folder of" << m_target << "to save it";
    }
    const auto unlock = [lock] {
        if (lock != INVALID_HANDLE_VALUE) UnlockFolder(lock);
    };
    if (expected != nullptr && ChangedOutside(*expected, StampOfPath(m_target))) {
        unlock();
        Abandon();
        throw FileChangedOutside();
    }
    // Written through: the rename is on the disk when the call returns, as the folder's sync
    // makes it elsewhere.
    DWORD error = 0;
    if (!MoveOver(WidePath(m_temp), WidePath(m_target), error)) {
        unlock();
        Fail(static_cast<int>(error));
    }
    m_temp.clear();
    m_replaced = true;
    // Looked at while the lock still holds: any later change is someone else's.
    m_written = StampOfPath(m_target);
    if (!m_written.exists) m_written = temporary;
    unlock();
}

void SaveWholeFile(const QString& path, const QByteArray& bytes) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        const DWORD error = GetLastError();
        ThrowError(error != 0 ? error : ERROR_ACCESS_DENIED, folder);
    }
    SaveFile file(path);
    file.Open();
    if (file.Device().write(bytes) != bytes.size()) {
        throw CFileException(FileErrorCauseOf(file.Device(), errno));
    }
    file.Commit();
}
