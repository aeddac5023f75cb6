// The settings store on Windows: the registry of the current user, under the key the program
// names, with its integers as 32-bit numbers and its texts as strings, as other programs (and
// regedit) read them. The tests write under a key of their own, never the user's.
#include <gtest/gtest.h>

#include <QSettings>
#include <QUuid>

// GoogleTest brings windows.h along on Windows, whose macros would rename the store's own
// GetProfileInt and the like after the Win32 calls of those names.
#undef GetProfileInt
#undef GetProfileString
#undef WriteProfileString

#include "framework/profile.h"
#include "support/windows_files.h"

namespace {

const QString kApplication = QStringLiteral("Quonda");

class RegistryStore : public ::testing::Test {
protected:
    void TearDown() override {
        QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat)
            .remove(m_organisation);
    }

    RegistryValue Read(const QString& section, const QString& name) const {
        return ReadUserRegistry(QStringLiteral("Software\\") + m_organisation + QLatin1Char('\\') +
                                    kApplication + QLatin1Char('\\') + section,
                                name);
    }

    const QString m_organisation =
        QStringLiteral("Quonda Tests ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
};

TEST(RegistryKey, IsTheOneTheProgramNames) {
    // Only looked at: nothing is written under the user's own key.
    const QSettings settings(QStringLiteral("VELMORIX Quonda ListUp Program"), kApplication);
    EXPECT_EQ(
        settings.fileName(),
        QStringLiteral("\\HKEY_CURRENT_USER\\Software\\VELMORIX Quonda ListUp Program\\Quonda"));
}

TEST_F(RegistryStore, IntegersAreDwordsAndTextsAreStringsUnderTheSettingsRoot) {
    {
        CSettingsStore store(m_organisation, kApplication);
        store.WriteProfileInt("Settings", "left", -120);
        store.WriteProfileInt("color", "did", 0xFFCCCC);
        store.WriteProfileInt("Settings", "top", -2147483647 - 1);
        store.WriteProfileString("data", "last", QStringLiteral("C:\\予定\\2024 ☃.qndlst"));
        store.WriteProfileString("filter", "f6", QString());
        store.WriteProfileString("Recent File List", "File1", QStringLiteral("C:\\a b\\c=d;e"));
    }
    EXPECT_EQ(Read("Settings", "left").type, 4ul);
    EXPECT_EQ(Read("Settings", "left").number, 0xFFFFFF88ul);
    EXPECT_EQ(Read("color", "did").number, 0xFFCCCCul);
    EXPECT_EQ(Read("Settings", "top").number, 0x80000000ul);
    EXPECT_EQ(Read("data", "last").type, 1ul);
    EXPECT_EQ(Read("data", "last").text, QStringLiteral("C:\\予定\\2024 ☃.qndlst"));
    EXPECT_EQ(Read("filter", "f6").type, 1ul);
    EXPECT_EQ(Read("Recent File List", "File1").text, QStringLiteral("C:\\a b\\c=d;e"));

    CSettingsStore store(m_organisation, kApplication);
    EXPECT_EQ(store.GetProfileInt("Settings", "left", 0), -120);
    EXPECT_EQ(store.GetProfileInt("Settings", "top", 0), -2147483647 - 1);
    EXPECT_EQ(store.GetProfileInt("Settings", "right", 900), 900);
    EXPECT_EQ(store.GetProfileString("data", "last"), QStringLiteral("C:\\予定\\2024 ☃.qndlst"));
    EXPECT_EQ(store.GetProfileString("filter", "f6", "default"), "");
}

// Values another program wrote with the wrong type read as their defaults.
TEST_F(RegistryStore, ValuesOfTheWrongTypeReadAsTheirDefaults) {
    {
        QSettings raw(m_organisation, kApplication);
        raw.setValue("Settings/left", QStringLiteral("abc"));
        raw.setValue("Settings/right", QStringLiteral("12x"));
        raw.setValue("filter/f1", 42);
        raw.setValue("filter/f2", QStringList({"milk", "bread"}));
    }
    CSettingsStore store(m_organisation, kApplication);
    EXPECT_EQ(store.GetProfileInt("Settings", "left", 1), 1);
    EXPECT_EQ(store.GetProfileInt("Settings", "right", 900), 900);
    EXPECT_EQ(store.GetProfileString("filter", "f1", "none"), "none");
    EXPECT_EQ(store.GetProfileString("filter", "f2", "none"), "none");
}

}  // namespace
