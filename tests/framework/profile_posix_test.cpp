/*
 * Drives CSettingsStore against QSettings' native files in a temporary folder. The tests write
 * values through one store and read them through a second, or write the .conf file by hand and let
 * the store read it, so both the format and the handling of bad values are covered. The last test
 * makes a write fail and captures Qt's log messages to see what is reported. The fixture must set
 * the folder before a store is created.
 */
#include "framework/profile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

namespace {

const QString kOrganisation = QStringLiteral("VELMORIX Quonda ListUp Program");
const QString kApplication = QStringLiteral("Quonda");

// Each test gets a configuration folder of its own. QSettings takes the user's folder once per
// process, so the test points it elsewhere directly.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no store is opened when the
        // temporary folder could not be made.
        ASSERT_TRUE(m_home.isValid());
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
        // The inner scope destroys the writing store before the file is looked for and a second
        // store reads the values back.
        CSettingsStore store(kOrganisation, kApplication);
        store.WriteProfileInt("Settings", "left", -120);
        store.WriteProfileInt("color", "did", 0xFFCCCC);
        // The smallest int is written as a subtraction because 2147483648 does not fit an int, so
        // negating it would not give an int constant.
        store.WriteProfileInt("Settings", "top", -2147483647 - 1);
        store.WriteProfileString("data", "last", QStringLiteral("/tmp/予定, 2024.qndlst"));
        // A null string is stored as an empty value, not left out: reading it below gives "" and
        // not "default".
        store.WriteProfileString("filter", "f6", QString());
        store.WriteProfileString("Recent File List", "File1", QStringLiteral("/a b/c=d;e"));
    }
    ASSERT_TRUE(QFile::exists(IniPath()));
    CSettingsStore store(kOrganisation, kApplication);
    EXPECT_EQ(store.GetProfileInt("Settings", "left", 0), -120);
    EXPECT_EQ(store.GetProfileInt("color", "did", 0), 0xFFCCCC);
    EXPECT_EQ(store.GetProfileInt("Settings", "top", 0), -2147483647 - 1);
    EXPECT_EQ(store.GetProfileString("data", "last"), QStringLiteral("/tmp/予定, 2024.qndlst"));
    EXPECT_EQ(store.GetProfileString("filter", "f6", "default"), "");
    EXPECT_EQ(store.GetProfileString("Recent File List", "File1"), "/a b/c=d;e");
}

TEST_F(SettingsStoreTest, ValuesOfTheWrongTypeReadAsTheirDefaults) {
    QDir().mkpath(QFileInfo(IniPath()).path());
    QFile ini(IniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Each line fails in its own way: abc is no number, 12x only starts with one, 99999999999 is
    // above the int maximum of 2147483647, and bottom is empty, which must not read as 0. The
    // unquoted comma makes QSettings read f1 as a list of two strings, so it is not a text either.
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

// The user is never told that a setting was lost; a developer who switches the category on is.
TEST_F(SettingsStoreTest, ALostWriteIsLoggedOnlyWhenTheSettingsCategoryIsOn) {
    // A file where the organisation's folder belongs: nothing can be written under it.
    QFile blocker(m_home.path() + QStringLiteral("/") + kOrganisation);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // The message handler is a plain function pointer, so the lambda cannot capture; a static list
    // can be used without capturing. It is cleared because it outlives one run of the test.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& message) {
            logged << QString::fromUtf8(context.category) + QStringLiteral(": ") + message;
        });
    const auto lose = [] {
        CSettingsStore store(kOrganisation, kApplication);
        store.WriteProfileString("data", "last", "/tmp/x.qndlst");
    };
    lose();
    // Copied before the second loss, so this holds just what was logged with the category at its
    // default.
    const QStringList byDefault = logged;
    QLoggingCategory::setFilterRules(QStringLiteral("quonda.settings.warning=true"));
    lose();
    // The filter rules and the handler belong to the whole process. They are put back before the
    // checks, since a failed ASSERT leaves the test at once.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);

    EXPECT_EQ(byDefault, QStringList());
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_TRUE(logged.first().startsWith(QStringLiteral("quonda.settings: ")))
        << logged.first().toStdString();
    // The messages are joined because the one naming the lost key need not be the first.
    EXPECT_TRUE(logged.join(QLatin1Char(10)).contains(QStringLiteral("data/last")))
        << logged.join(QLatin1Char(10)).toStdString();
}

}  // namespace
