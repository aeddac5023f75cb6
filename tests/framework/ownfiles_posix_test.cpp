/*
 * Checks that OwnFilesFolder follows XDG_DATA_HOME and XDG_CONFIG_HOME, with /Quonda added, and
 * falls back to .local/share and .config under the home folder once they are unset.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "framework/ownfiles.h"

namespace {

// The data and configuration folders of the XDG base directories, read as they are when asked.
TEST(OwnFiles, LiveInTheXdgFoldersOrTheirDefaults) {
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", "/tmp/own-data");
    qputenv("XDG_CONFIG_HOME", "/tmp/own-config");
    EXPECT_EQ(OwnFilesFolder(OwnFiles::Data), QStringLiteral("/tmp/own-data/Quonda"));
    EXPECT_EQ(OwnFilesFolder(OwnFiles::Config), QStringLiteral("/tmp/own-config/Quonda"));
    // The same two calls must now give the defaults; a folder remembered from the first calls
    // would fail here.
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(OwnFilesFolder(OwnFiles::Data),
              QDir::homePath() + QStringLiteral("/.local/share/Quonda"));
    EXPECT_EQ(OwnFilesFolder(OwnFiles::Config),
              QDir::homePath() + QStringLiteral("/.config/Quonda"));
    qputenv("XDG_DATA_HOME", data);
    qputenv("XDG_CONFIG_HOME", config);
}

}  // namespace
