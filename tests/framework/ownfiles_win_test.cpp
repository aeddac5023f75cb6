/*
 * Checks that OwnFilesFolder gives one and the same folder, Quonda under APPDATA, for data and for
 * configuration, and still gives it after the application's names have changed.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "framework/ownfiles.h"

namespace {

// %APPDATA%\Quonda, whatever the application calls itself, never ~/.config.
TEST(OwnFiles, LiveInTheRoamingApplicationDataFolder) {
    const QString appData = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
    ASSERT_FALSE(appData.isEmpty());
    const QString expected = appData + QStringLiteral("/Quonda");
    EXPECT_EQ(OwnFilesFolder(OwnFiles::Data), expected);
    EXPECT_EQ(OwnFilesFolder(OwnFiles::Config), expected);
    const QString organisation = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    // Qt builds its own application data path from these two names, so an answer taken from there
    // would change here.
    QCoreApplication::setOrganizationName(QStringLiteral("VELMORIX Quonda ListUp Program"));
    QCoreApplication::setApplicationName(QStringLiteral("Quonda"));
    EXPECT_EQ(OwnFilesFolder(OwnFiles::Data), expected);
    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setApplicationName(application);
}

}  // namespace
