// Full disks for real: a small tmpfs mounted for one test and filled to the last byte, and a
// lowered file-size limit of the process. Both let a save fail where it would fail for a user.
#pragma once

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <string>

// A tmpfs of size mounted on folder (made here) for the lifetime of the object. Mounting needs
// root: check mounted() and skip with error() where it is not allowed.
class ScopedSmallDisk {
public:
    explicit ScopedSmallDisk(const QString& folder, const char* size = "size=256k")
        : m_folder(folder) {
        QDir().mkpath(folder);
        if (mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                  size) == 0) {
            m_mounted = true;
        } else {
            m_error = std::string("no tmpfs can be mounted here (") + std::strerror(errno) + ")";
        }
    }
    ~ScopedSmallDisk() {
        if (m_mounted) umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    ScopedSmallDisk(const ScopedSmallDisk&) = delete;
    ScopedSmallDisk& operator=(const ScopedSmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& error() const { return m_error; }
    const QString& folder() const { return m_folder; }
    QString FilePath(const QString& name) const { return QDir(m_folder).filePath(name); }

    // Whatever room is left goes to a filler file.
    void Fill() {
        QFile file(FilePath(QStringLiteral("filler")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
        const QByteArray block(4096, 'f');
        while (file.write(block) == block.size()) {
        }
    }
    // The room is there again.
    bool MakeRoom() { return QFile::remove(FilePath(QStringLiteral("filler"))); }

private:
    QString m_folder;
    bool m_mounted = false;
    std::string m_error;
};

// Lowers the file-size limit of this process; SIGXFSZ is ignored meanwhile, as the program
// ignores it, so that a write beyond the limit fails with EFBIG as a full disk would.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        signal(SIGXFSZ, m_handler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    sighandler_t m_handler;
    bool m_ok = false;
};
