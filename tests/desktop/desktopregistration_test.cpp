// The desktop's view of the registration, checked with the freedesktop.org tools themselves.
#include "desktop/desktopregistration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>

namespace {

// The space forces quotes around the path in the Exec line, which a plain path would not test.
const QString kProgram = QStringLiteral("/opt/my apps/quonda");

// Gives each test its own data and config folders under a temporary root, registers the program
// there and then asks the desktop tools what they see. Register and Tool both work from m_folders,
// so a test that changes a folder must do so before calling either.
class DesktopRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        m_folders.dataHome = m_root.filePath("data");
        m_folders.configHome = m_root.filePath("config");
        // The real system data folder, where the tools find the common MIME types; the config
        // folder below is inside the temporary root, so the machine's own defaults don't take
        // part.
        m_folders.dataDirs = {QStringLiteral("/usr/share")};
        m_folders.configDirs = {m_root.filePath("etc-xdg")};
        for (const char* tool : {"xdg-mime", "update-mime-database", "update-desktop-database",
                                 "desktop-file-validate", "mimetype"}) {
            // A fatal failure in SetUp skips the test body, so a missing tool is reported by name
            // and not as a puzzling wrong answer later.
            ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty())
                << tool << " is not installed (scripts/install-deps.sh)";
        }
    }

    // Registers, running each tool to its end so that its effect can be looked at.
    QStringList Register(const QString& program = kProgram) {
        return RegisterDesktopIntegration(program, m_folders,
                                          [this](const QString& tool, const QStringList& args) {
                                              // Only the file name is kept, since the folder a
                                              // tool is found in differs between machines.
                                              m_launched << QFileInfo(tool).fileName();
                                              QProcess process;
                                              process.start(tool, args);
                                              // Waiting makes the launch synchronous: without it a
                                              // query could run before the databases are rebuilt.
                                              // A tool gets at most 30 seconds.
                                              process.waitForFinished(30000);
                                          });
    }

    // What a freedesktop.org tool says, run for this test's user alone.
    QString Tool(const QString& tool, const QStringList& args) const {
        // A new QProcessEnvironment is empty, so the tool sees only the six variables set here and
        // nothing of the session running the tests.
        QProcessEnvironment env;
        env.insert("PATH", qEnvironmentVariable("PATH"));
        env.insert("HOME", m_root.path());
        env.insert("XDG_DATA_HOME", m_folders.dataHome);
        env.insert("XDG_CONFIG_HOME", m_folders.configHome);
        env.insert("XDG_DATA_DIRS", m_folders.dataDirs.join(':'));
        env.insert("XDG_CONFIG_DIRS", m_folders.configDirs.join(':'));
        QProcess process;
        process.setProcessEnvironment(env);
        // Complaints on standard error become part of the answer, so an empty answer means that
        // the tool really printed nothing.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(tool, args);
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAll()).trimmed();
    }

    // Every file under the temporary folder with its inode and modification time: a file
    // written again has a new one of either.
    std::map<QString, std::pair<ino_t, QDateTime>> Files() const {
        std::map<QString, std::pair<ino_t, QDateTime>> files;
        QDirIterator it(m_root.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat st {};
            ::stat(QFile::encodeName(path).constData(), &st);
            // The inode shows a file replaced by a new one, the modification time a file rewritten
            // in place.
            files[path] = {st.st_ino, QFileInfo(path).fileTime(QFileDevice::FileModificationTime)};
        }
        return files;
    }

    QString Path(const QString& relative) const { return m_root.filePath(relative); }

    static void Write(const QString& path, const QByteArray& bytes) {
        // Creates the parent folders first, so tests can write to paths such as
        // config/mimeapps.list before anything else exists.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QByteArray Read(const QString& path) {
        QFile file(path);
        // A missing or unreadable file reads as empty, so a check for contents fails on it instead
        // of stopping the test.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_root;
    DesktopFolders m_folders;
    // Grows with each Register call; a test that wants the launches of one call alone has to clear
    // it first.
    QStringList m_launched;
};

TEST_F(DesktopRegistrationTest, TheDesktopKnowsTheTypeAndOpensItWithThisProgram) {
    const QStringList written = Register();
    EXPECT_EQ(written.size(), 8) << written.join('\n').toStdString();
    // The comparison covers order and number: each tool runs once, the MIME database first.
    EXPECT_EQ(m_launched, QStringList({"update-mime-database", "update-desktop-database"}));

    // The length is given because the bytes contain zeros, at which a plain C string would end.
    Write(Path("list.qndlst"), QByteArray("\x01\x00\x00\x00", 4));
    EXPECT_EQ(Tool("xdg-mime", {"query", "filetype", Path("list.qndlst")}),
              "application/x-quonda-document");
    EXPECT_EQ(Tool("xdg-mime", {"query", "default", "application/x-quonda-document"}),
              "quonda.desktop");

    const QString entry = Path("data/applications/quonda.desktop");
    EXPECT_EQ(Tool("desktop-file-validate", {entry}), "");
    // The field code %f stays outside the quotes; inside them it would not be replaced by the
    // file.
    EXPECT_TRUE(Read(entry).contains("\nExec=\"/opt/my apps/quonda\" %f\n"));
    EXPECT_TRUE(Read(entry).contains("\nIcon=quonda\n"));
    for (const char* icon :
         {"48x48/apps/quonda.png", "32x32/apps/quonda.png", "16x16/apps/quonda.png",
          "32x32/mimetypes/application-x-quonda-document.png",
          "16x16/mimetypes/application-x-quonda-document.png"}) {
        // Only the start of the PNG signature is checked, enough to tell an image from an empty or
        // missing file. The hex escape ends before P, which is no hex digit.
        EXPECT_TRUE(Read(Path("data/icons/hicolor/") + icon).startsWith("\x89PNG")) << icon;
    }

    // Nothing to do the second time: no file touched, no tool run.
    const auto before = Files();
    m_launched.clear();
    EXPECT_EQ(Register(), QStringList());
    EXPECT_EQ(m_launched, QStringList());
    EXPECT_EQ(Files(), before);

    // A program that moved rewrites its entry alone.
    EXPECT_EQ(Register("/usr/bin/quonda"), QStringList({entry}));
    // The list was still empty after the second run, so this is the launch of the third alone; no
    // MIME file changed, so that database is not rebuilt.
    EXPECT_EQ(m_launched, QStringList({"update-desktop-database"}));
    EXPECT_TRUE(Read(entry).contains("\nExec=/usr/bin/quonda %f\n"));
}

// An installed package registers the program for everyone: the user's folders get nothing that
// would stay behind once it is removed, and an entry left from an earlier place is corrected
// rather than left to hide the system's.
TEST_F(DesktopRegistrationTest, AProgramTheSystemRegistersAddsNothingForTheUser) {
    // A system folder inside the temporary root, so the test can install a package there without
    // touching the machine.
    const QString system = Path("usr/share");
    m_folders.dataDirs = {system};
    Write(system + "/applications/quonda.desktop",
          "[Desktop Entry]\nType=Application\nName=Quonda\nExec=\"/opt/my apps/quonda\" %f\n"
          "MimeType=application/x-quonda-document;\n");
    // The leading colon makes QFile read a resource built into the test program, so the system
    // gets the definition that the program itself carries.
    Write(system + "/mime/packages/quonda.xml", Read(":/desktop/quonda.xml"));
    EXPECT_EQ(Register(), QStringList());
    EXPECT_EQ(m_launched, QStringList());
    // Not even empty folders may appear for the user.
    EXPECT_FALSE(QDir(Path("data")).exists());
    EXPECT_FALSE(QDir(Path("config")).exists());

    const QString entry = Path("data/applications/quonda.desktop");
    Write(entry, "[Desktop Entry]\nType=Application\nName=Quonda\nExec=/old/quonda %f\n");
    // Only the outdated entry is rewritten. The user's folder takes precedence over the system's,
    // so /old/quonda would otherwise keep being started.
    EXPECT_EQ(Register(), QStringList({entry}));
    EXPECT_TRUE(Read(entry).contains("\nExec=\"/opt/my apps/quonda\" %f\n"));

    // Another program of the same name is not this one: it registers as before.
    EXPECT_EQ(Register("/usr/local/bin/quonda").size(), 8);
}

TEST_F(DesktopRegistrationTest, AnotherDefaultIsKeptAndTheUsersListKeptWhole) {
    // An entry that also handles the type, so the default named in the list below refers to an
    // application that exists.
    Write(Path("data/applications/other.desktop"),
          "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\n"
          "MimeType=application/x-quonda-document;\n");
    const QByteArray list =
        "[Added Associations]\ntext/plain=other.desktop;\n\n[Default Applications]\n"
        "text/plain=other.desktop;\napplication/x-quonda-document=other.desktop;\n";
    Write(Path("config/mimeapps.list"), list);
    Register();
    // Compared byte for byte: the list already has a default for the type, so it must not even be
    // reordered.
    EXPECT_EQ(Read(Path("config/mimeapps.list")), list);
    EXPECT_EQ(Tool("xdg-mime", {"query", "default", "application/x-quonda-document"}),
              "other.desktop");
}

TEST_F(DesktopRegistrationTest, ClaimsTheTypeInAUsersListThatHasNoDefaultForIt) {
    // Three states of the list. Without a [Default Applications] group, one is appended after a
    // blank line, and the missing final newline is supplied first. With the group present, the new
    // line goes directly below its heading and everything else keeps its place. A key with an
    // empty value counts as no default and is filled in, not added a second time.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"[Added Associations]\ntext/plain=a.desktop;",
         "[Added Associations]\ntext/plain=a.desktop;\n\n[Default Applications]\n"
         "application/x-quonda-document=quonda.desktop;\n"},
        {"[Default Applications]\ntext/plain=a.desktop;\n[Removed Associations]\nx/y=b;\n",
         "[Default Applications]\napplication/x-quonda-document=quonda.desktop;\n"
         "text/plain=a.desktop;\n[Removed Associations]\nx/y=b;\n"},
        {"[Default Applications]\napplication/x-quonda-document=\n",
         "[Default Applications]\napplication/x-quonda-document=quonda.desktop;\n"},
    };
    for (const auto& [existing, claimed] : cases) {
        // Each round replaces the whole list, so nothing claimed in the round before carries over.
        Write(Path("config/mimeapps.list"), existing);
        Register();
        EXPECT_EQ(Read(Path("config/mimeapps.list")), claimed) << existing.toStdString();
        EXPECT_EQ(Tool("xdg-mime", {"query", "default", "application/x-quonda-document"}),
                  "quonda.desktop");
    }
}

TEST_F(DesktopRegistrationTest, SaysNothingWhenTheFoldersCannotBeWritten) {
    // A file where the data folder should be.
    Write(Path("blocked"), "x");
    // No folder can be created below a regular file, whatever the user's rights, so each write is
    // bound to fail. The failure shows only as an empty result, and no tool runs since no file
    // changed.
    m_folders.dataHome = Path("blocked/data");
    m_folders.configHome = Path("blocked/config");
    EXPECT_EQ(Register(), QStringList());
    EXPECT_EQ(m_launched, QStringList());
}

TEST(DesktopExecLine, QuotesAndEscapesTheProgramPathAsTheDesktopEntryFormatAsks) {
    // Expected values after both layers of escaping. For one backslash in the path, quoting makes
    // two and the escaping of the value makes four. A $ or a double quote gets one backslash from
    // quoting, which is then doubled to two. A % is doubled too, but doesn't by itself call for
    // quotes.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/quonda", "/usr/bin/quonda %f"},
        {"/opt/my apps/quonda", "\"/opt/my apps/quonda\" %f"},
        {"/opt/a$b\"c/quonda", "\"/opt/a\\\\$b\\\\\"c/quonda\" %f"},
        {"/opt/100%/quonda", "/opt/100%%/quonda %f"},
        {"/opt/back\\slash/quonda", "\"/opt/back\\\\\\\\slash/quonda\" %f"},
    };
    for (const auto& [program, exec] : cases) {
        EXPECT_EQ(DesktopExecLine(QString::fromUtf8(program)).toStdString(), exec) << program;
    }
}

}  // namespace

namespace {

// A variable holding a relative path is treated as unset, as the XDG rules ask.
TEST(DesktopFolders, RelativeXdgFoldersAreIgnored) {
    // The pointer to member lets one loop check a different field for each variable.
    const struct {
        const char* variable;
        QString DesktopFolders::*folder;
        const char* fallback;  // under the home folder
    } cases[] = {
        {"XDG_DATA_HOME", &DesktopFolders::dataHome, "/.local/share"},
        {"XDG_CONFIG_HOME", &DesktopFolders::configHome, "/.config"},
    };
    for (const auto& c : cases) {
        const QByteArray saved = qgetenv(c.variable);
        qputenv(c.variable, "relative/folder");
        // The folders are read anew after each change of the variable, so a result cached from an
        // earlier call would fail here.
        const QString relative = DesktopFolders::FromEnvironment().*c.folder;
        qputenv(c.variable, "/abs/folder");
        const QString absolute = DesktopFolders::FromEnvironment().*c.folder;
        // Both results are taken before comparing, so the variable is put back ahead of the
        // checks.
        qputenv(c.variable, saved);
        EXPECT_EQ(relative, QDir::homePath() + QString::fromUtf8(c.fallback)) << c.variable;
        EXPECT_EQ(absolute, QStringLiteral("/abs/folder")) << c.variable;
    }
}

}  // namespace
