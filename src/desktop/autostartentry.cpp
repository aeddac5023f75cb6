/*
 * Produces, tests, writes and removes the login entry at a path the caller supplies. The text is
 * derived from the bundled desktop entry on each write, so the two share names and icon.
 */
#include "desktop/autostartentry.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>

#include "desktop/desktopregistration.h"
#include "framework/diskfile.h"
#include "framework/fileexception.h"

QString AutostartEntryPath(const QString& configHome) {
    return configHome + QStringLiteral("/autostart/") + QString::fromLatin1(kQuondaDesktopFileId);
}

QByteArray AutostartEntryText(const QString& programPath) {
    // The program's own desktop entry, names and icon included, started without a file.
    QString exec = DesktopExecLine(programPath);
    // DesktopExecLine ends its value in " %f", so cutting those three characters leaves the
    // program alone.
    exec.chop(QStringLiteral(" %f").size());
    QFile entry(QStringLiteral(":/desktop/quonda.desktop.in"));
    if (!entry.open(QIODevice::ReadOnly)) return QByteArray();
    QStringList lines;
    for (QString line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("MimeType="))) continue;
        if (line.startsWith(QLatin1String("Exec="))) line = QStringLiteral("Exec=") + exec;
        if (!line.isEmpty()) lines << line;
    }
    // Appended last, so it belongs to whichever group ends the template.
    lines << QStringLiteral("X-GNOME-Autostart-enabled=true");
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

bool AutostartEntryActive(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // The desktop's own settings switch an entry off this way rather than deleting it.
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Spaces are dropped first, so "Hidden = true" counts too.
        if (line.trimmed().replace(' ', "") == "Hidden=true") return false;
    }
    return true;
}

void WriteAutostartEntry(const QString& path, const QString& programPath) {
    SaveWholeFile(path, AutostartEntryText(programPath));
}

void RemoveAutostartEntry(const QString& path) {
    QFile file(path);
    // exists() follows a link and reports a dangling one as missing; the second test lets it be
    // removed too.
    if (!file.exists() && !QFileInfo(path).isSymLink()) return;
    if (!file.remove()) throw CFileException(FileErrorCauseOf(file, errno));
}
