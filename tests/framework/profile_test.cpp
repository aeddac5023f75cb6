/*
 * Checks what CSettingsStore gives back for values that are absent, written by another store, or
 * malformed in the file. The fixture redirects QSettings to a temporary folder, and IniPath names
 * the .conf file expected there, which one test looks for and another writes by hand. Stores are
 * created in the test bodies, after the redirection.
 */
#include "framework/profile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kOrganisation = QStringLiteral("VELMORIX Quonda ListUp Program");
const QString kApplication = QStringLiteral("Quonda");

// Each test gets a configuration folder of its own. QSettings takes the user's folder once per
// process, so the test points it elsewhere directly.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        // QSettings applies a new path just to objects created afterwards, so this has to come
        // before a test's first store.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.path());
    }

    QString IniPath() const {
        return m_home.path() + QStringLiteral("/") + kOrganisation + QStringLiteral("/") +
               kApplication + QStringLiteral(".conf");
    }

    QTemporaryDir m_home;
};

TEST_F(SettingsStoreTest, MissingValuesReadAsTheirDefaults) {
    CSettingsStore store(kOrganisation, kApplication);
    EXPECT_EQ(store.GetProfileInt("Settings", "right", 900), 900);
    EXPECT_EQ(store.GetProfileString("data", "last", ""), "");
    EXPECT_EQ(store.GetProfileString("filter", "f1", "x"), "x");
}

TEST_F(SettingsStoreTest, ValuesRoundTripThroughTheFileUnderTheSettingsRoot) {
    {
        CSettingsStore store(kOrganisation, kApplication);
        store.WriteProfileInt("Settings", "left", -120);
        store.WriteProfileInt("color", "did", 0xFFCCCC);
        store.WriteProfileInt("Settings", "top", -2147483647 - 1);
        // The comma, the space and the Japanese characters, like the = and ; further down, mean
        // something to the file format or need escaping in it, so they show whether texts survive
        // it.
        store.WriteProfileString("data", "last", QStringLiteral("/tmp/予定, 2024.qndlst"));
        store.WriteProfileString("filter", "f6", QString());
        store.WriteProfileString("Recent File List", "File1", QStringLiteral("/a b/c=d;e"));
    }
    ASSERT_TRUE(QFile::exists(IniPath()));
    CSettingsStore store(kOrganisation, kApplication);
    EXPECT_EQ(store.GetProfileInt("Settings", "left", 0), -120);
    EXPECT_EQ(store.GetProfileInt("color", "did", 0), 0xFFCCCC);
    EXPECT_EQ(store.GetProfileInt("Settings", "top", 0), -2147483647 - 1);
    EXPECT_EQ(store.GetProfileString("data", "last"), QStringLiteral("/tmp/予定, 2024.qndlst"));
    // An empty stored value wins over the default; the default is for entries that are absent or
    // of the wrong type.
    EXPECT_EQ(store.GetProfileString("filter", "f6", "default"), "");
    EXPECT_EQ(store.GetProfileString("Recent File List", "File1"), "/a b/c=d;e");
}

TEST_F(SettingsStoreTest, ValuesOfTheWrongTypeReadAsTheirDefaults) {
    QDir().mkpath(QFileInfo(IniPath()).path());
    QFile ini(IniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // A number must be valid as a whole and fit an int: 12x is not read as 12, nor is 99999999999
    // cut down to 32 bits. The default asked for below differs from call to call, so a fixed
    // fallback such as 0 would be noticed.
    ini.write(
        "[Settings]\nleft=abc\nright=12x\ntop=99999999999\nbottom=\n"
        "[filter]\nf1=milk, bread\n");
    ini.close();
    CSettingsStore store(kOrganisation, kApplication);
    EXPECT_EQ(store.GetProfileInt("Settings", "left", 1), 1);
    EXPECT_EQ(store.GetProfileInt("Settings", "right", 900), 900);
    EXPECT_EQ(store.GetProfileInt("Settings", "top", 2), 2);
    EXPECT_EQ(store.GetProfileInt("Settings", "bottom", 650), 650);
    EXPECT_EQ(store.GetProfileString("filter", "f1", "none"), "none");
}

}  // namespace
