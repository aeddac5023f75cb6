/*
 * Writes, tests and removes the desktop entry that starts the program at login. The functions keep
 * no state and work on the path the caller passes in. Failures to write or remove are thrown as
 * CFileException, while an entry that can't be opened simply counts as not active.
 */
#include "app/autostartentry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "app/desktopregistration.h"
#include "framework/diskfile.h"
#include "framework/fileexception.h"

QString AutostartEntryPath(const QString& configHome) {
    return configHome + QStringLiteral("/autostart/") + QString::fromLatin1(kQuondaDesktopFileId);
}

QByteArray AutostartEntryText(const QString& programPath) {
    QString exec = DesktopExecLine(programPath);
    // Cuts three characters without looking at them, so DesktopExecLine must end in " %f"; no file
    // is passed at login.
    exec.chop(QStringLiteral(" %f").size());
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Quonda\n"
               "Comment=Reminds of tasks that come due\n"
               "Comment[ja]=期限の来たタスクを通知します\n"
               "Exec=%1\n"
               "Icon=quonda\n"
               "Terminal=false\n"
               "X-GNOME-Autostart-enabled=true\n")
        .arg(exec)
        .toUtf8();
}

bool AutostartEntryActive(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // The desktop's own settings switch an entry off this way rather than deleting it.
    for (const QByteArray& line : file.readAll().split('\n')) {
        // With the spaces taken out, "Hidden = true" counts as well.
        if (line.trimmed().replace(' ', "") == "Hidden=true") return false;
    }
    return true;
}

void WriteAutostartEntry(const QString& path, const QString& programPath) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        throw CFileException(FileErrorCause::AccessDenied);
    }
    const QByteArray bytes = AutostartEntryText(programPath);
    SaveFile file(path);
    file.Open();
    // A short write throws before Commit is reached.
    if (file.Device().write(bytes) != bytes.size()) {
        throw CFileException(FileErrorCauseOf(file.Device(), errno));
    }
    file.Commit();
}

void RemoveAutostartEntry(const QString& path) {
    QFile file(path);
    // exists() follows links and is false for a dangling one, hence the second test.
    if (!file.exists() && !QFileInfo(path).isSymLink()) return;
    if (!file.remove()) throw CFileException(FileErrorCauseOf(file, errno));
}
