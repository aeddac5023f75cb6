// The Windows side of the desktop integration against the registry itself, under keys of the
// test: the file type and its open command, written once, and the login entry with Task
// Manager's switch.
#include <gtest/gtest.h>

#include <QUuid>

#include "desktop/desktopintegration.h"
#include "desktop/desktopkeys_win.h"
#include "framework/fileexception.h"
#include "support/windows_files.h"

namespace {

constexpr unsigned long kString = 1;  // REG_SZ

// Redirects the keys that the desktop functions use to a branch of the test's own. DesktopKeys()
// returns a reference to shared state, so what is assigned here is seen by the code under test
// until the destructor puts the old keys back. The random UUID in the path keeps runs from meeting
// each other's values.
class DesktopRegistry : public ::testing::Test {
protected:
    DesktopRegistry()
        : m_saved(DesktopKeys()),
          m_root(QStringLiteral("Software\\QuondaTest\\") +
                 QUuid::createUuid().toString(QUuid::WithoutBraces)) {
        // m_saved has already copied the real keys in the initializer list; assigning any earlier
        // would lose them.
        DesktopKeys() = {m_root + QStringLiteral("\\Classes"), m_root + QStringLiteral("\\Run"),
                         m_root + QStringLiteral("\\Approved")};
    }
    ~DesktopRegistry() override {
        DesktopKeys() = m_saved;
        // Deletes the whole branch by m_root, which no longer depends on DesktopKeys() after the
        // line above.
        EXPECT_TRUE(DeleteUserRegistryTree(m_root));
    }

    QString Default(const QString& key) const {
        // An empty value name reads the default value of the key.
        return ReadUserRegistry(DesktopKeys().classes + QLatin1Char('\\') + key, QString()).text;
    }

    const DesktopRegistryKeys m_saved;
    const QString m_root;
};

TEST_F(DesktopRegistry, TheTypeOpensWithTheProgramInWindowsForm) {
    // Forward slashes, a space and Japanese letters together: the stored form must have
    // backslashes, quotes and the letters unharmed.
    const QString program = QStringLiteral("C:/Program Files/Quonda ツール/quonda.exe");
    RegisterForCurrentUser(program);
    const QString shown = QStringLiteral("\"C:\\Program Files\\Quonda ツール\\quonda.exe\"");
    EXPECT_EQ(Default(QStringLiteral(".qndlst")), QStringLiteral("Quonda.Document"));
    EXPECT_EQ(Default(QStringLiteral("Quonda.Document\\shell\\open\\command")),
              shown + QStringLiteral(" \"%1\""));
    // The icon path is quoted as well, with the comma and number outside the quotes; a negative
    // number names a resource by its identifier instead of its position.
    EXPECT_EQ(Default(QStringLiteral("Quonda.Document\\DefaultIcon")),
              shown + QStringLiteral(",-129"));
    EXPECT_EQ(Default(QStringLiteral("Quonda.Document")), QStringLiteral("Quonda ToDo リスト"));
    const RegistryValue other = ReadUserRegistry(
        DesktopKeys().classes + QStringLiteral("\\.qndlst\\OpenWithProgids"),
        QStringLiteral("Quonda.Document"));
    // The value's name carries the information here, so only its presence as a string is checked,
    // not its text.
    EXPECT_EQ(other.type, kString);

    // Moved: the command follows the program.
    RegisterForCurrentUser(QStringLiteral("D:/quonda.exe"));
    EXPECT_EQ(Default(QStringLiteral("Quonda.Document\\shell\\open\\command")),
              QStringLiteral("\"D:\\quonda.exe\" \"%1\""));
}

TEST_F(DesktopRegistry, TheLoginEntryStartsTheProgramAndTaskManagersSwitchCountsAsOff) {
    EXPECT_FALSE(LoginEntryActive());
    RemoveLoginEntry();  // a missing entry is already removed

    WriteLoginEntry(QStringLiteral("C:/Quonda/quonda.exe"));
    EXPECT_TRUE(LoginEntryActive());
    // The program path stands alone in quotes, with no argument after it.
    EXPECT_EQ(ReadUserRegistry(DesktopKeys().run, QStringLiteral("Quonda")).text,
              QStringLiteral("\"C:\\Quonda\\quonda.exe\""));
    EXPECT_EQ(LoginEntryLocation(),
              QStringLiteral("HKEY_CURRENT_USER\\") + DesktopKeys().run + QStringLiteral("\\Quonda"));

    struct Case {
        const char* name;
        QByteArray state;
        bool active;
    };
    // The two states differ in their first byte alone: 03 counts as off, 02 as on.
    const Case cases[] = {
        {"switched off", QByteArray::fromHex("030000000000000000000000"), false},
        {"switched on again", QByteArray::fromHex("020000000000000000000000"), true},
    };
    for (const Case& c : cases) {
        // The switch is stored under the same value name as the login entry, but in the
        // startupApproved key. The entry itself stays in place throughout the loop, so only the
        // switch can change the answer.
        ASSERT_TRUE(WriteUserRegistryBinary(DesktopKeys().startupApproved, QStringLiteral("Quonda"),
                                            c.state));
        EXPECT_EQ(LoginEntryActive(), c.active) << c.name;
    }

    // Ticked again after the switch went off: on, the switch gone.
    ASSERT_TRUE(WriteUserRegistryBinary(DesktopKeys().startupApproved, QStringLiteral("Quonda"),
                                        cases[0].state));
    // The loop ended with the switch on, so it was set to off again just above; writing the entry
    // has to clear it, or the program would still not start at login.
    WriteLoginEntry(QStringLiteral("C:/Quonda/quonda.exe"));
    EXPECT_TRUE(LoginEntryActive());
    // A type of 0 is how an absent value reads back, so the switch is removed and not merely set
    // to on.
    EXPECT_EQ(ReadUserRegistry(DesktopKeys().startupApproved, QStringLiteral("Quonda")).type, 0u);

    RemoveLoginEntry();
    EXPECT_FALSE(LoginEntryActive());
    EXPECT_EQ(ReadUserRegistry(DesktopKeys().run, QStringLiteral("Quonda")).type, 0u);
}

}  // namespace
