// CDocument: what the document framework keeps for a document (its path, title and modified
// mark) and the steps it runs on it: new, open and save.
#pragma once

#include <QString>
#include <memory>

class CArchive;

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
    // Writes the document to path through a temporary file that replaces the old one only once
    // all of it is on disk, so that a failed save leaves the old file whole. A target that is
    // not a regular file is never replaced. Failures are reported.
    virtual bool OnSaveDocument(const QString& path);

    // Writes the contents to ar or reads them from it. Throws CArchiveException on bytes that
    // make no document, CFileException when the file fails.
    virtual void Serialize(CArchive& ar) = 0;

    // Reads the contents from ar into a blank document and takes them over only when the whole
    // of it has been read. An archive without any bytes reads as a blank document. Throws what
    // Serialize throws, and then nothing has changed.
    void LoadContents(CArchive& ar);

    const QString& GetPathName() const { return m_pathName; }
    // Gives the document its file; with addToRecentFiles the path also goes first in the
    // application's recent-file list.
    void SetPathName(const QString& path, bool addToRecentFiles = true);
    const QString& GetTitle() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }

protected:
    // A blank document of the same kind, for LoadContents to read into.
    virtual std::unique_ptr<CDocument> CreateBlank() const = 0;
    // Takes over the contents of loaded, a document made by CreateBlank and read from a file.
    virtual void TakeContents(CDocument& loaded) = 0;

private:
    QString m_pathName;
    QString m_title;
    bool m_modified = false;
};
