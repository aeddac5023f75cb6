/*
 * Holds the text and decision rules of the template apart from its windows. The description string
 * is split once and then read by field position, while the free functions work only on their
 * arguments and keep no state. SaveModified reaches the user through a message box and leaves the
 * saving itself to the caller's function.
 */
#include "framework/doctemplatelogic.h"

#include <QDir>
#include <QFileInfo>

#include "framework/document.h"
#include "framework/frameworkstrings.h"
#include "framework/hooks.h"

// Empty parts are kept by split, so positions stay in step with DocStringIndex: "A\n\nB" gives
// "A", an empty docName and "B".
CDocTemplateStrings::CDocTemplateStrings(const QString& description)
    : m_fields(description.split(QLatin1Char('\n'))) {}

QString CDocTemplateStrings::GetDocString(DocStringIndex index) const {
    // QList's value returns an empty string for an index past the end, so a short description
    // needs no check.
    return m_fields.value(static_cast<int>(index));
}

QString CDocTemplateStrings::UntitledTitle() const {
    const QString name = GetDocString(DocStringIndex::docName);
    return name.isEmpty() ? FrameworkText::Tr(FrameworkText::kUntitled) : name;
}

QStringList CDocTemplateStrings::FileDialogFilters() const {
    QStringList filters;
    const QString own = GetDocString(DocStringIndex::filterName);
    if (!own.isEmpty()) filters << own;
    filters << FrameworkText::Tr(FrameworkText::kAllFilesFilter);
    return filters;
}

QString FrameCaption(const QString& windowTitle, const QString& documentTitle) {
    if (documentTitle.isEmpty()) return windowTitle;
    return windowTitle + QStringLiteral(" - ") + documentTitle;
}

QString TitleFromPath(const QString& path) {
    return QFileInfo(path).fileName();
}

QString WithDefaultExtension(const QString& path, const QString& extension) {
    if (path.isEmpty() || extension.isEmpty()) return path;
    // Only the file name is examined, so a dot in a folder does not count: "/v1.2/list" still
    // becomes "/v1.2/list.qndlst".
    const QString name = QFileInfo(path).fileName();
    const QString dotted =
        extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
    // The typed dot is dropped before the dotted extension is added, so "list." becomes
    // "list.qndlst" and not "list..qndlst".
    if (name.endsWith(QLatin1Char('.'))) return path.chopped(1) + dotted;
    // A leading dot names a hidden file, not an extension.
    if (name.lastIndexOf(QLatin1Char('.')) > 0) return path;
    // Reached with no dot at all or only a leading one: ".tasks" has its last dot at 0 and becomes
    // ".tasks.qndlst", while "list.txt" has it at 4 and was returned above.
    return path + dotted;
}

CCommandLineInfo ParseCommandLine(const QStringList& arguments) {
    CCommandLineInfo info;
    bool switches = true;
    for (const QString& argument : arguments) {
        // Only the first "--" ends the switches; a second one is taken as a file name.
        if (switches && argument == QStringLiteral("--")) {
            switches = false;
            continue;
        }
        if (argument.isEmpty() || (switches && argument.startsWith(QLatin1Char('-')))) continue;
        info.m_nShellCommand = CCommandLineInfo::FileOpen;
        // Neither step checks that the file exists; a missing one is found out when it is opened.
        info.m_strFileName = QDir::cleanPath(QFileInfo(argument).absoluteFilePath());
        break;
    }
    return info;
}

bool SaveModified(const CDocument& doc, const std::function<bool()>& save) {
    if (!doc.IsModified()) return true;
    const QString question =
        FrameworkText::Tr(FrameworkText::kSaveChangesQuestion).arg(doc.GetTitle());
    switch (AfxMessageBox(question, MessageIcon::Exclamation, MessageButtons::YesNoCancel)) {
        case IDYES:
            // The result of the save decides: a failed or cancelled one returns false, and the
            // caller must keep the document.
            return save();
        case IDNO:
            return true;
        default:
            return false;
    }
}
