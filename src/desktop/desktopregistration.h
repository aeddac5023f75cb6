// Makes the program known to the user's desktop, in place of a shell registration: the
// ".qndlst" type, a desktop entry that opens such a file with this program, the icons, and this
// program as the type's default application when nothing else is. Window-free and silent.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <string>

// Where the freedesktop.org files live, after the XDG base directory rules.
struct DesktopFolders {
    QString dataHome;        // XDG_DATA_HOME, else ~/.local/share
    QString configHome;      // XDG_CONFIG_HOME, else ~/.config
    QStringList dataDirs;    // XDG_DATA_DIRS, else /usr/local/share and /usr/share
    QStringList configDirs;  // XDG_CONFIG_DIRS, else /etc/xdg
    QStringList desktops;    // XDG_CURRENT_DESKTOP, lower case

    static DesktopFolders FromEnvironment();
};

// The MIME type of task files and the names the desktop knows the program by.
extern const char kQuondaMimeType[];       // "application/x-quonda-document"
extern const char kQuondaDesktopFileId[];  // "quonda.desktop"

// Starts program with arguments and does not wait for it.
using DesktopToolLauncher =
    std::function<void(const QString& program, const QStringList& arguments)>;
// Starts the tool detached, its output discarded.
void StartToolDetached(const QString& program, const QStringList& arguments);

// For the user of folders: writes each file that is missing or differs from what this program
// (at programPath, absolute) would write; makes the program the type's default only when the
// type has no default yet or already has it. When a system data folder already registers this
// program (an installed package), only files the user already has are brought up to date; then has the desktop's databases refreshed, for
// what changed, by the tools that are installed, through launch. Every failure is passed over
// without a word. Returns the files written.
QStringList RegisterDesktopIntegration(const QString& programPath, const DesktopFolders& folders,
                                       const DesktopToolLauncher& launch = StartToolDetached);

// The help's account of the files the program writes under folders, the XDG ones.
std::string XdgFilesHelp(const DesktopFolders& folders);

// The desktop entry's Exec value that runs program on one file: the path quoted and escaped as
// the desktop entry format asks, then " %f".
QString DesktopExecLine(const QString& programPath);
