// Where the Windows side of desktopintegration.h writes, under HKEY_CURRENT_USER: the user's
// file classes, the Run key, and the switches Task Manager keeps for the Run key's entries.
// The program keeps Windows' own; a test points them at keys of its own.
#pragma once

#include <QString>

struct DesktopRegistryKeys {
    QString classes = QStringLiteral("Software\\Classes");
    QString run = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    QString startupApproved = QStringLiteral(
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run");
};

DesktopRegistryKeys& DesktopKeys();
