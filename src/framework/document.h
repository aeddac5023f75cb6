// CDocument: what the document framework keeps for a document (its path, title and modified
// mark) and the steps it runs on it.
#pragma once

#include <QString>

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

    const QString& GetPathName() const { return m_pathName; }
    void SetPathName(const QString& path) { m_pathName = path; }
    const QString& GetTitle() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }

private:
    QString m_pathName;
    QString m_title;
    bool m_modified = false;
};
