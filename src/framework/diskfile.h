// Disk files for the open and save steps: opening only regular files without ever waiting on
// one, and saving through a complete, synced new file that takes the old one's place at once.
// The operating system's calls are all in diskfile_posix.cpp and diskfile_win.cpp.
#pragma once

#include <QFile>
#include <QString>
#include <exception>

#include "framework/filestamp.h"

// A save found the file it would replace changed by someone else since the document last read
// or wrote it; nothing was replaced.
class FileChangedOutside : public std::exception {
public:
    const char* what() const noexcept override { return "file changed outside"; }
};

// A process limit on file size makes a write fail with EFBIG instead of ending the program with
// SIGXFSZ, so that the save reports a full disk and the work stays open.
void IgnoreFileSizeSignal();

// False when there is a file at path that this process may not write (its effective user, as
// the save itself checks); true for a writable file or none.
bool MayWriteFile(const QString& path);

// Opens path for reading, unbuffered. Only a regular file, or a link to one, is opened: a FIFO,
// a device or a socket is refused like a folder, before anything could block on it. Throws
// CFileException.
void OpenForReading(QFile& file, const QString& path);

// The new version of a file. It is written under a short temporary name in the target's folder,
// and Commit puts it in place of the target once all of it is on disk. A link keeps pointing at
// its target, which gets the new content; an existing target keeps its permissions. Destroyed
// without a successful Commit, it leaves the target as it was and removes what it wrote.
class SaveFile {
public:
    explicit SaveFile(const QString& path) : m_path(path) {}
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // Creates the temporary file. Refuses a target that exists but is not a regular file, or
    // that may not be written, before anything is created. Throws CFileException.
    void Open();
    // Where to write the content after Open: unbuffered, every write goes straight to the
    // system and its failure shows at once.
    QFile& Device() { return m_file; }
    // Syncs and closes the temporary file, renames it over the target and syncs the folder, so
    // that a save reported done survives a power loss. Throws CFileException; the target is
    // then untouched unless only the folder sync failed. With expected, the target must still be
    // that version (or be missing): otherwise throws FileChangedOutside and replaces nothing.
    // The look and the rename happen under a lock on the folder, which every save of ours takes,
    // so two programs saving the same file at once cannot both pass the look.
    void Commit(const FileStamp* expected = nullptr);
    // Whether the new content took the target's place, and the stamp of the target right after;
    // both hold even when only the folder sync failed afterwards.
    bool Replaced() const { return m_replaced; }
    const FileStamp& WrittenStamp() const { return m_written; }

private:
    void Abandon();
    [[noreturn]] void Fail(int error);

    QString m_path;    // as the user named it, for messages
    QString m_target;  // the file that gets the content, links followed
    QString m_temp;
    int m_fd = -1;
    QFile m_file;
    bool m_replaced = false;
    FileStamp m_written;
};

// Writes bytes as the whole new content of path through a SaveFile, making path's folder first
// when it is missing: for the program's own small files beside the lists. Throws CFileException;
// the file before stays as it was then.
void SaveWholeFile(const QString& path, const QByteArray& bytes);
