// File errors: the causes the framework tells apart, how the operating system's errors map onto
// them, and the message the user sees for each.
#pragma once

#include <QString>
#include <exception>

class QFileDevice;

enum class FileErrorCause {
    Unspecified,
    FileNotFound,
    BadPath,
    TooManyOpenFiles,
    AccessDenied,
    InvalidFile,
    DirectoryFull,
    BadSeek,
    HardIO,
    SharingViolation,
    LockViolation,
    DiskFull,
};

// Thrown when reading or writing a file fails part way.
class CFileException : public std::exception {
public:
    explicit CFileException(FileErrorCause cause) : m_cause(cause) {}
    const char* what() const noexcept override { return "file error"; }
    FileErrorCause m_cause;
};

// The cause of an errno value. ENOENT and ENOTDIR say "bad path" when the folder of path is
// missing, so that a missing folder is not reported as a missing file.
FileErrorCause FileErrorCauseFromErrno(int error, const QString& path);

// The cause of a failed operation on file, given the errno saved right after it (0 if none):
// errno when there is one, otherwise what Qt recorded.
FileErrorCause FileErrorCauseOf(const QFileDevice& file, int error);

// The message for cause, with the path in place of "%1".
QString FileErrorMessage(FileErrorCause cause, const QString& path);
