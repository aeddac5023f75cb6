#include "desktop/autostartentry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "framework/fileexception.h"
#include "support/file_bytes.h"

namespace {

QString ExecOf(const QByteArray& entry) {
    for (const QByteArray& line : entry.split('\n')) {
        if (line.startsWith("Exec=")) return QString::fromUtf8(line.mid(5));
    }
    return QString();
}

TEST(AutostartEntry, StartsTheProgramQuotedAsTheEntryFormatAsks) {
    EXPECT_EQ(ExecOf(AutostartEntryText(QStringLiteral("/usr/bin/quonda"))),
              QStringLiteral("/usr/bin/quonda"));
    // A space quotes the path; inside the quotes $ and " take a backslash, which the value's own
    // escaping doubles; a % is doubled for the field codes.
    EXPECT_EQ(ExecOf(AutostartEntryText(QStringLiteral("/opt/my apps/$q\"100%/quonda"))),
              QStringLiteral("\"/opt/my apps/\\\\$q\\\\\"100%%/quonda\""));
    const QByteArray entry = AutostartEntryText(QStringLiteral("/usr/bin/quonda"));
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\nType=Application\n"));
    EXPECT_TRUE(entry.contains("\nIcon=quonda\n"));
    EXPECT_TRUE(entry.contains("\nX-GNOME-Autostart-enabled=true\n"));
    // It starts the program, not a file with it.
    EXPECT_FALSE(entry.contains("MimeType="));
    EXPECT_FALSE(entry.contains("%f"));
}

TEST(AutostartEntry, WrittenIsActiveRemovedOrHiddenIsNot) {
    QTemporaryDir home;
    const QString path = AutostartEntryPath(home.path());
    EXPECT_EQ(path, home.path() + QStringLiteral("/autostart/quonda.desktop"));
    EXPECT_FALSE(AutostartEntryActive(path));

    WriteAutostartEntry(path, QStringLiteral("/usr/bin/quonda"));
    EXPECT_TRUE(AutostartEntryActive(path));
    EXPECT_EQ(FileBytes(path), AutostartEntryText(QStringLiteral("/usr/bin/quonda")));

    // Switched off in the desktop's own settings; ticking the item again writes it afresh.
    WriteFileBytes(path, AutostartEntryText(QStringLiteral("/usr/bin/quonda")) + "Hidden=true\n");
    EXPECT_FALSE(AutostartEntryActive(path));
    WriteAutostartEntry(path, QStringLiteral("/usr/bin/quonda"));
    EXPECT_TRUE(AutostartEntryActive(path));

    RemoveAutostartEntry(path);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_NO_THROW(RemoveAutostartEntry(path));
}

TEST(AutostartEntry, AFolderThatCannotBeMadeFailsTheWrite) {
    QTemporaryDir home;
    // A file where the autostart folder would go.
    WriteFileBytes(home.filePath(QStringLiteral("autostart")), "not a folder");
    const QString path = AutostartEntryPath(home.path());
    EXPECT_THROW(WriteAutostartEntry(path, QStringLiteral("/usr/bin/quonda")), CFileException);
    EXPECT_FALSE(AutostartEntryActive(path));
}

}  // namespace
