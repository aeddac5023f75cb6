// The window-free part of the single-document template: the fields of its description string,
// the caption and titles it gives, the command line it carries out, the extension it adds on
// Save As, and the question it asks before a modified document is given up.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class CDocument;

// The seven line-feed separated fields of a template's description string.
enum class DocStringIndex {
    windowTitle,
    docName,
    fileNewName,
    filterName,
    filterExt,
    regFileTypeId,
    regFileTypeName,
};

class CDocTemplateStrings {
public:
    explicit CDocTemplateStrings(const QString& description);

    // The field, empty when the description has fewer fields.
    QString GetDocString(DocStringIndex index) const;
    // The title of a new document: the document name, else "無題".
    QString UntitledTitle() const;
    // The filters of the Open and Save As dialogs in Qt's form: the template's own filter,
    // then every file.
    QStringList FileDialogFilters() const;

private:
    QStringList m_fields;
};

// "Quonda - <title>"; the window title alone while the document has no title.
QString FrameCaption(const QString& windowTitle, const QString& documentTitle);

// The title of a document read from or saved to path: the file's name as the file manager
// shows it.
QString TitleFromPath(const QString& path);

// path with extension (".qndlst") added when its file name has none; a trailing dot counts as
// none. A name that already has an extension, any extension, is kept as typed.
QString WithDefaultExtension(const QString& path, const QString& extension);

// What the program was asked to do on its command line.
struct CCommandLineInfo {
    enum ShellCommand { FileNew, FileOpen };
    ShellCommand m_nShellCommand = FileNew;
    QString m_strFileName;  // absolute, for FileOpen
};

// Reads the arguments after the program's name (Qt has taken its own out): the first one that
// is not a switch is a file to open, made absolute against the current folder; without one a
// new document. A switch ("-x") is skipped: --help and --version are answered before the
// program starts, and it has no others; after "--" every argument is a file.
CCommandLineInfo ParseCommandLine(const QStringList& arguments);

// Called before doc is replaced or closed; true when the caller may go on. A modified document,
// with a file or without (a save after a change may have failed), is asked about ("%1 への変更を
// 保存しますか?" with はい / いいえ / キャンセル): はい runs save and goes on when it succeeded,
// いいえ goes on, キャンセル stops. A document whose every change reached its file is not asked
// about.
bool SaveModified(const CDocument& doc, const std::function<bool()>& save);
