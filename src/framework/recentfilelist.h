// CRecentFileList: the files used last, most recent first, kept in the settings store and shown
// in the File menu under short display names.
#pragma once

#include <QString>
#include <QStringList>

class CSettingsStore;

class CRecentFileList {
public:
    // A list of at most size paths, kept as values entryFormat.arg(1 .. size) of section.
    CRecentFileList(const QString& section, const QString& entryFormat, int size,
                    int maxDisplayLength);

    // Replaces the list with the store's entries; empty or missing entries are skipped.
    void ReadList(CSettingsStore& store);
    // Writes the entries in order and removes the store's values beyond them.
    void WriteList(CSettingsStore& store) const;

    // Puts path first. A path naming a file already in the list moves that entry to the front,
    // with the new spelling; the oldest entry drops out when the list is full.
    void Add(const QString& path);
    // Removes entry index (0 is the most recent); an index out of range changes nothing.
    void Remove(int index);
    // Removes the entry spelt exactly path, wherever it now stands; none changes nothing.
    void Remove(const QString& path);

    int GetSize() const { return m_paths.size(); }
    bool IsEmpty() const { return m_paths.isEmpty(); }
    int GetMaxSize() const { return m_maxSize; }
    const QString& operator[](int index) const { return m_paths[index]; }
    const QStringList& Paths() const { return m_paths; }

    // Entry index shortened to the display length (see AbbreviatePath), with the user's home
    // folder shown as "~".
    QString GetDisplayName(int index) const;
    QStringList DisplayNames() const;

private:
    QString m_section;
    QString m_entryFormat;
    int m_maxSize;
    int m_maxDisplayLength;
    QStringList m_paths;
};

// True when a and b name the same file: the same absolute path once "." and ".." are resolved
// (case-insensitively where the file system ignores case), or, for existing files, the same
// file after symbolic links are followed.
bool SameFilePath(const QString& a, const QString& b);

// A path shortened to at most maxLength characters for a menu:
// - the home folder home (when given) becomes "~";
// - a path that fits is shown whole;
// - otherwise its first folder is kept, then "…" stands for the folders that do not fit, then
//   as many whole trailing folders as fit and the file name: "/home/…/lists/todo.qndlst";
// - if even "/first/…/name" is too long, "…/name", and if that is too long, the file name alone;
// - a file name longer than maxLength keeps its beginning and its last characters (so the
//   extension stays visible) around "…".
// Characters are counted as Unicode code points.
QString AbbreviatePath(const QString& path, int maxLength, const QString& home = QString());
