/*
 * Installs the MIME type, desktop entry and icons in the user's XDG folders and makes the program
 * the type's default when no list names one. RegisterDesktopIntegration runs the steps: it asks
 * SystemRegisters whether missing files may be created, writes those whose contents differ, then
 * starts the database tools for what changed. DesktopExecLine supplies the command both for the
 * entry written here and for recognising an installed one, so the two compare as equal text.
 * Failures go to the log category and the remaining steps still run.
 */
#include "desktop/desktopregistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

const char kQuondaMimeType[] = "application/x-quonda-document";
const char kQuondaDesktopFileId[] = "quonda.desktop";

// Registration never troubles the user: the desktop finds the files later or not at all. Off by
// default; QT_LOGGING_RULES="quonda.desktop.warning=true" shows what failed.
Q_LOGGING_CATEGORY(lcDesktop, "quonda.desktop", QtCriticalMsg)

namespace {

const char kDefaultGroup[] = "[Default Applications]";

// An unset or empty variable fails the leading slash test as well, so it also gives the fallback.
QString EnvOr(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    // Relative paths are to be ignored.
    return value.startsWith(QLatin1Char('/')) ? value : fallback;
}

// Keeps the absolute entries in their order: "/a:b:/c" gives /a and /c. The fallback applies only
// when none is left.
QStringList EnvListOr(const char* name, const QStringList& fallback) {
    QStringList dirs;
    for (const QString& dir :
         qEnvironmentVariable(name).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (dir.startsWith(QLatin1Char('/'))) dirs << dir;
    }
    return dirs.isEmpty() ? fallback : dirs;
}

// A missing, unreadable or empty file gives the same empty result; callers treat all three as
// nothing there.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes contents to path unless the file already holds exactly them; true when it wrote.
bool WriteIfDifferent(const QString& path, const QByteArray& contents) {
    // Empty contents mean that a bundled resource could not be read; an existing file is not
    // overwritten with nothing.
    if (contents.isEmpty()) return false;
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == contents) return false;
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).path())) {
        qCWarning(lcDesktop) << "cannot make the folder of" << path;
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure leaves the
    // old file whole. Errors of the write below also surface at commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcDesktop) << "cannot write" << path << file.errorString();
        return false;
    }
    file.write(contents);
    if (file.commit()) return true;
    qCWarning(lcDesktop) << "cannot write" << path << file.errorString();
    return false;
}

// The desktop files that name this type's default in [Default Applications], in the order that
// decides: desktop-specific before general, the user's before the system's.
QStringList MimeAppsLists(const DesktopFolders& folders) {
    QStringList dirs{folders.configHome};
    dirs << folders.configDirs << folders.dataHome + QStringLiteral("/applications");
    for (const QString& dir : folders.dataDirs) dirs << dir + QStringLiteral("/applications");
    QStringList files;
    for (const QString& dir : dirs) {
        // With the desktop gnome, each folder gives gnome-mimeapps.list and then mimeapps.list
        // before the next folder is looked at.
        for (const QString& desktop : folders.desktops) {
            files << dir + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
        }
        files << dir + QStringLiteral("/mimeapps.list");
    }
    return files;
}

// The value of key in group of a desktop-style file's lines; null when absent.
QString GroupValue(const QStringList& lines, const QString& group, const QString& key) {
    bool inGroup = false;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other header ends the group, so the same key under, say, [Added Associations] is
            // not taken.
            inGroup = line == group;
        } else if (inGroup && line.section(QLatin1Char('='), 0, 0).trimmed() == key &&
                   line.contains(QLatin1Char('='))) {
            // section returns the whole line when it has no "=", hence the separate test above;
            // without it a bare key would count as an entry. The value runs from the first "=" to
            // the end, further "=" included.
            return line.section(QLatin1Char('='), 1).trimmed();
        }
    }
    return QString();
}

// The first application that the lists name as the type's default; empty when none does.
QString CurrentDefault(const DesktopFolders& folders) {
    const QString type = QString::fromUtf8(kQuondaMimeType);
    for (const QString& path : MimeAppsLists(folders)) {
        const QStringList lines = QString::fromUtf8(ReadAll(path)).split(QLatin1Char('\n'));
        const QString value = GroupValue(lines, QString::fromUtf8(kDefaultGroup), type);
        // The value may be a list: "a.desktop;b.desktop;" gives a.desktop. An empty value decides
        // nothing and the search goes on to the next file.
        const QString first = value.section(QLatin1Char(';'), 0, 0).trimmed();
        if (!first.isEmpty()) return first;
    }
    return QString();
}

// The user's list with this program as the type's default, the rest of it as it was.
QByteArray WithOurDefault(const QByteArray& existing) {
    const QString group = QString::fromUtf8(kDefaultGroup);
    const QString type = QString::fromUtf8(kQuondaMimeType);
    const QString entry =
        type + QLatin1Char('=') + QString::fromUtf8(kQuondaDesktopFileId) + QLatin1Char(';');
    QStringList lines = QString::fromUtf8(existing).split(QLatin1Char('\n'));
    // A final newline leaves an empty last element after the split. It is dropped because the join
    // below adds one newline again; an empty file becomes an empty list this way.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    int groupLine = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // The next header ends our group, so a line for the type in a later group stays
            // untouched.
            if (groupLine >= 0) break;
            if (line == group) groupLine = i;
        } else if (groupLine >= 0 && line.section(QLatin1Char('='), 0, 0).trimmed() == type) {
            // An existing line is reached here when its value is empty, since CurrentDefault does
            // not count that as a default. Replacing it avoids a second line with the same key.
            lines[i] = entry;
            return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
        }
    }
    if (groupLine >= 0) {
        // Placed directly under the header, which keeps it inside the group whatever follows.
        lines.insert(groupLine + 1, entry);
    } else {
        // The blank line only separates the new group from earlier content; a new file starts with
        // the header itself.
        if (!lines.isEmpty()) lines << QString();
        lines << group << entry;
    }
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

QByteArray DesktopEntry(const QString& programPath) {
    QString entry = QString::fromUtf8(ReadAll(QStringLiteral(":/desktop/quonda.desktop.in")));
    // The marker is replaced together with its " %f" because DesktopExecLine brings its own;
    // otherwise the entry would have the field code twice. An unreadable template stays empty, and
    // WriteIfDifferent then writes nothing.
    entry.replace(QStringLiteral("@QUONDA_EXEC@ %f"), DesktopExecLine(programPath));
    return entry.toUtf8();
}

struct IconFile {
    const char* resource;
    const char* target;  // under icons/hicolor
};

// The mimetypes icons are named after kQuondaMimeType with "-" for "/", the way icon themes look a
// type up. A change of the type has to be carried over to these names.
const IconFile kIcons[] = {
    {":/icons/128-48.png", "48x48/apps/quonda.png"},
    {":/icons/128-32.png", "32x32/apps/quonda.png"},
    {":/icons/128-16.png", "16x16/apps/quonda.png"},
    {":/icons/129-32.png", "32x32/mimetypes/application-x-quonda-document.png"},
    {":/icons/129-16.png", "16x16/mimetypes/application-x-quonda-document.png"},
};

// True when a system data folder already makes this very program the type's application, as an
// installed package does: then the user's folders need nothing of their own, and nothing of
// them stays behind once the package is removed.
bool SystemRegisters(const QString& programPath, const DesktopFolders& folders) {
    for (const QString& dir : folders.dataDirs) {
        const QStringList entry =
            QString::fromUtf8(ReadAll(dir + QStringLiteral("/applications/") +
                                      QString::fromUtf8(kQuondaDesktopFileId)))
                .split(QLatin1Char('\n'));
        // The comparison is on the escaped text, so for /usr/bin/quonda the system entry must say
        // exactly "Exec=/usr/bin/quonda %f". The MIME package must lie in the same data folder; an
        // entry for a copy of the program elsewhere does not count.
        if (GroupValue(entry, QStringLiteral("[Desktop Entry]"), QStringLiteral("Exec")) ==
                DesktopExecLine(programPath) &&
            QFile::exists(dir + QStringLiteral("/mime/packages/quonda.xml"))) {
            return true;
        }
    }
    return false;
}

}  // namespace

DesktopFolders DesktopFolders::FromEnvironment() {
    const QString home = QDir::homePath();
    DesktopFolders folders;
    folders.dataHome = EnvOr("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    folders.configHome = EnvOr("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    folders.dataDirs = EnvListOr(
        "XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
    folders.configDirs = EnvListOr("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
    for (const QString& desktop :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // The list files have lower-case desktop names: "ubuntu:GNOME" leads to
        // ubuntu-mimeapps.list and then gnome-mimeapps.list.
        folders.desktops << desktop.toLower();
    }
    return folders;
}

void StartToolDetached(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The null devices keep the tool from reading the program's input or mixing its messages into
    // the program's output.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Reports only whether the tool started; it runs on by itself, and its exit status is not
    // seen.
    if (!process.startDetached()) {
        qCWarning(lcDesktop) << "cannot start" << program << process.errorString();
    }
}

// Escapes in two layers, first as an argument of the command line, then as a string value of the
// file. For /opt/a$b/quonda the first gives "/opt/a\$b/quonda" in quotes, and the second doubles
// the backslash: "/opt/a\\$b/quonda" %f.
QString DesktopExecLine(const QString& programPath) {
    // Reserved characters make the program a quoted argument, inside which ", `, $ and \ take
    // a backslash; a literal % is doubled in any case.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString argument = programPath;
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    bool quote = false;
    for (const QChar c : argument) quote = quote || reserved.contains(c);
    if (quote) {
        QString quoted;
        for (const QChar c : argument) {
            // Runs before the outer quotes are added, so only quotes that are part of the path get
            // a backslash.
            if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += QLatin1Char('\\');
            quoted += c;
        }
        argument = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // The value itself is a string of the format, where a backslash and the control
    // characters are escaped once more.
    QString value;
    // Has to come after the quoting, because the backslashes added there need doubling too.
    for (const QChar c : argument) {
        switch (c.unicode()) {
            case '\\':
                value += QStringLiteral("\\\\");
                break;
            case '\n':
                value += QStringLiteral("\\n");
                break;
            case '\t':
                value += QStringLiteral("\\t");
                break;
            case '\r':
                value += QStringLiteral("\\r");
                break;
            default:
                value += c;
        }
    }
    // Added last so that its % is not doubled and stays a field code, which the desktop replaces
    // with the opened file. AutostartEntryText cuts exactly this suffix off again.
    return value + QStringLiteral(" %f");
}

// Returns the paths actually written, which is empty when everything was already current. Calling
// it at each start therefore costs comparisons but no writes.
QStringList RegisterDesktopIntegration(const QString& programPath, const DesktopFolders& folders,
                                       const DesktopToolLauncher& launch) {
    QStringList written;
    // Files the user already has are kept current even then: they would hide the system's.
    const bool createMissing = !SystemRegisters(programPath, folders);
    const auto write = [&written, createMissing](const QString& path, const QByteArray& contents) {
        // When the system registers the program, a missing file stays missing and only existing
        // ones are refreshed. The result tells whether a file was written, which later decides
        // about the tools.
        if (!createMissing && !QFile::exists(path)) return false;
        const bool wrote = WriteIfDifferent(path, contents);
        if (wrote) written << path;
        return wrote;
    };
    // An empty folder would turn the paths below into ones at the root of the file system, such as
    // /mime.
    if (folders.dataHome.isEmpty() || folders.configHome.isEmpty()) return written;

    const QString mimeDir = folders.dataHome + QStringLiteral("/mime");
    const QString mimePackage = mimeDir + QStringLiteral("/packages/quonda.xml");
    const bool mimeChanged = write(mimePackage, ReadAll(QStringLiteral(":/desktop/quonda.xml")));
    const QString applications = folders.dataHome + QStringLiteral("/applications");
    const bool entryChanged =
        write(applications + QLatin1Char('/') + QString::fromUtf8(kQuondaDesktopFileId),
              DesktopEntry(programPath));
    for (const IconFile& icon : kIcons) {
        write(folders.dataHome + QStringLiteral("/icons/hicolor/") + QString::fromUtf8(icon.target),
              ReadAll(QString::fromUtf8(icon.resource)));
    }
    // A default found in any list, the user's or the system's, is left alone. Once our line is
    // written, the next start finds it and skips this step.
    if (createMissing && CurrentDefault(folders).isEmpty()) {
        const QString list = folders.configHome + QStringLiteral("/mimeapps.list");
        write(list, WithOurDefault(ReadAll(list)));
    }

    // A tool that is missing leaves the desktop to find the files on its own.
    const QString updateMime =
        QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    // The second case catches up on a package that is in place but was never processed, for
    // example because the tool was not installed when the file was written.
    if (!updateMime.isEmpty() &&
        (mimeChanged ||
         (QFile::exists(mimePackage) && !QFile::exists(mimeDir + QStringLiteral("/mime.cache"))))) {
        launch(updateMime, {mimeDir});
    }
    const QString updateDesktop =
        QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    // Only the desktop entry matters to this database, so changed icons or MIME files do not start
    // it.
    if (!updateDesktop.isEmpty() && entryChanged) launch(updateDesktop, {applications});
    return written;
}

// The paths are spelled out here again, apart from the code that writes to them, so moving a file
// in RegisterDesktopIntegration or AutostartEntryPath means changing this text as well.
std::string XdgFilesHelp(const DesktopFolders& folders) {
    const std::string config = folders.configHome.toStdString();
    const std::string data = folders.dataHome.toStdString();
    return "Settings (window place, list colours, filter words, last and recent files,\n"
           "reminders):\n"
           "  " +
           config +
           "/VELMORIX Quonda ListUp Program/Quonda.conf\n"
           "What the reminders told, per list, and the entry that starts the program at login:\n"
           "  " +
           data +
           "/Quonda/reminders/\n"
           "  " +
           config +
           "/autostart/quonda.desktop\n"
           "Desktop integration written at start for the current user, unless the system\n"
           "already registers this program:\n"
           "  " +
           data +
           "/mime/packages/quonda.xml\n"
           "  " +
           data +
           "/applications/quonda.desktop\n"
           "  " +
           data +
           "/icons/hicolor/\n"
           "  " +
           config + "/mimeapps.list (only when .qndlst files have no default program)\n";
}
