// CDocument: what the document framework keeps for a document (its path, title and modified
// mark) and the steps it runs on it: new, open and save.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include "framework/filelock.h"
#include "framework/filestamp.h"

class CArchive;
class CDocument;

// A file read ahead, on a thread of its own, into a blank document of the kind that asked for
// it, while the program goes on with something else (building its window). The document that
// asked takes it over with OnOpenDocument(FileReadAhead&), on its own thread; until then nothing
// of that document is touched. Joined when it goes.
class FileReadAhead {
public:
    ~FileReadAhead();
    FileReadAhead(const FileReadAhead&) = delete;
    FileReadAhead& operator=(const FileReadAhead&) = delete;

    const QString& Path() const { return m_path; }

private:
    friend class CDocument;
    using BlankMaker = std::function<std::unique_ptr<CDocument>()>;
    // Reads into blank, or into one makeBlank makes on the thread.
    FileReadAhead(std::unique_ptr<CDocument> blank, BlankMaker makeBlank, const QString& path);
    // Until the read has ended; a read that got no thread of its own is made here.
    void Wait();
    void Read();

    QString m_path;
    std::unique_ptr<CDocument> m_blank;
    BlankMaker m_makeBlank;
    FileStamp m_stamp;
    std::exception_ptr m_failure;
    bool m_done = false;
    std::thread m_thread;
};

// How a save that the user may be asked about ended.
enum class SaveResult {
    Saved,
    Failed,     // the user has been told why
    Cancelled,  // the user chose to keep the document as it is, unsaved
};

class CDocument {
public:
    CDocument() = default;
    virtual ~CDocument() = default;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    // The new-document step: empties the contents, forgets the path, clears the modified mark.
    virtual bool OnNewDocument();
    // Empties the document's contents; the base version does nothing.
    virtual void DeleteContents() {}

    // Reads the file at path into the document. Only a regular file, or a link to one, is read;
    // a FIFO or a device is refused without waiting on it. On any failure the user is told why
    // and the document stays exactly as it was. A file of 0 bytes reads as a blank document.
    // The path and title are the caller's to set.
    virtual bool OnOpenDocument(const QString& path);
    // Starts reading path on a thread into a blank document of this kind (see FileReadAhead).
    // Nothing of this document is read or changed.
    std::unique_ptr<FileReadAhead> ReadAhead(const QString& path) const;
    // OnOpenDocument(read.Path()), but with the read already made (or waited for now): the
    // document takes over the whole of what was read, or reports the failure with the message
    // the read would have given and stays exactly as it was. The read is used up.
    bool OnOpenDocument(FileReadAhead& read);
    // Writes the document to path through a temporary file that replaces the old one only once
    // all of it is on disk, so that a failed save leaves the old file whole. A target that is
    // not a regular file is never replaced. Failures are reported. Writes over whatever is at
    // path: see SaveToOwnFile for the save that looks first.
    virtual bool OnSaveDocument(const QString& path);

    // The save after a change and File > Save: writes the document to its own file unless that
    // file is no longer the version the document last read or wrote (someone else changed it).
    // Then the outside-change handler decides; without one the save is refused with a message.
    // A file that was deleted is written again. The document must have a path.
    SaveResult SaveToOwnFile();
    // Reads the document's own file again, without a word to the user, into a blank document that
    // takes the place of the contents only when the whole file was read. False, with nothing
    // changed, when the file cannot be read as it is now.
    bool ReloadFromFile();
    // Takes the other version of its own file into the document, keeping what changed on either
    // side, so that the save can go ahead; the document is then of that file's version and
    // modified. False, with nothing changed, when the document cannot merge (the base version
    // does not), the file is not one it can read as it is now, or is not another version of
    // the same document.
    virtual bool MergeWithOwnFile() { return false; }
    // Decides what becomes of a save that found the file changed outside (the window asks the
    // user: overwrite, reload, save elsewhere).
    void SetOutsideChangeHandler(std::function<SaveResult()> handler) {
        m_onOutsideChange = std::move(handler);
    }
    // Called whenever the document's path is set, so that what follows the file can follow.
    // Called with each path the document is given to put first in the recent-file list.
    void SetRecentFileHandler(std::function<void(const QString& path)> handler) {
        m_onAddToRecentFiles = std::move(handler);
    }
    void SetPathChangedHandler(std::function<void()> handler) {
        m_onPathChanged = std::move(handler);
    }
    // Called whenever the document and its file hold a new version: after each save, open and
    // read again, so that other copies of the list (a server's) can follow.
    void SetFileVersionHandler(std::function<void()> handler) {
        m_onFileVersion = std::move(handler);
    }
    // The version of its file that the document last read or wrote; exists is false when it has
    // none (untitled, or a path whose file was not there).
    FileStamp GetFileStamp() const;

    // Writes the contents to ar or reads them from it. Throws CArchiveException on bytes that
    // make no document, CFileException when the file fails.
    virtual void Serialize(CArchive& ar) = 0;

    // Reads the contents from ar into a blank document and takes them over only when the whole
    // of it has been read. An archive without any bytes reads as a blank document. Throws what
    // Serialize throws, and then nothing has changed.
    void LoadContents(CArchive& ar);

    const QString& GetPathName() const { return m_pathName; }
    // Gives the document its file; with addToRecentFiles the path also goes first in the
    // recent-file list (see SetRecentFileHandler).
    void SetPathName(const QString& path, bool addToRecentFiles = true);
    const QString& GetTitle() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }

protected:
    // A blank document of the same kind, for LoadContents to read into.
    virtual std::unique_ptr<CDocument> CreateBlank() const = 0;
    // What makes blank documents of this kind on any thread without this document, for a read
    // ahead to make its own there (a table of many slots takes a while to make). Null: the
    // read ahead's blank is made with CreateBlank before its thread starts.
    virtual std::function<std::unique_ptr<CDocument>()> BlankFactory() const { return nullptr; }
    // Takes over the contents of loaded, a document made by CreateBlank and read from a file.
    virtual void TakeContents(CDocument& loaded) = 0;
    // Takes over all that reading its file left in read, a document made by CreateBlank: the
    // contents and whatever OnFileRead kept beside them. The base version takes the contents.
    virtual void TakeReadState(CDocument& read) { TakeContents(read); }
    // True while the document holds just what CreateBlank would make. LoadContents then reads
    // straight into it, saving a second copy of the contents, and calls MakeBlank to put it back
    // when the read fails.
    virtual bool IsBlank() const { return false; }
    virtual void MakeBlank() {}

    // For what a document keeps beside its file and must describe the same version of it (the
    // tasks' ledger): called once path has been read into the document; when the new content of
    // path is written whole but has not yet taken the old one's place; and after, with whether
    // it did. A failure there is the document's own business: it fails no read and no save.
    virtual void OnFileRead(const QString& path) { (void)path; }
    // Held over each read of path with its OnFileRead, and over each write with its
    // OnFileReplacing and OnFileReplaced, so that other processes writing the same file and what
    // is kept beside it never see the one without the other. Nothing: no lock.
    virtual std::unique_ptr<FileLock> LockForFile(const QString& path) {
        (void)path;
        return nullptr;
    }
    virtual void OnFileReplacing(const QString& path) { (void)path; }
    virtual void OnFileReplaced(const QString& path, bool replaced) {
        (void)path;
        (void)replaced;
    }

private:
    friend class FileReadAhead;
    // Reads path into the document; on failure, the message for the user and nothing changed.
    bool ReadFile(const QString& path, QString& failure);
    // The read itself, on any thread: the version of the file that was read. Throws what the
    // read met, and then nothing has changed.
    FileStamp ReadContents(const QString& path, bool showWait);
    // The message for the user of a read that failed with failure.
    static QString ReadFailure(const std::exception_ptr& failure, const QString& path);
    // Writes path, which must still be the version expected when that is given. Throws
    // FileChangedOutside; any other failure is returned as the message for the user.
    bool WriteFile(const QString& path, const FileStamp* expected, QString& failure);
    void RecordStamp(const QString& path, const FileStamp& stamp);

    QString m_pathName;
    QString m_title;
    bool m_modified = false;
    QString m_stampPath;  // the file m_fileStamp is a version of
    FileStamp m_fileStamp;
    std::function<SaveResult()> m_onOutsideChange;
    std::function<void()> m_onPathChanged;
    std::function<void()> m_onFileVersion;
    std::function<void(const QString& path)> m_onAddToRecentFiles;
};
