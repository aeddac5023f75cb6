/*
 * Exercises CRecentFileList, which keeps a short list of paths with the newest first, and
 * AbbreviatePath, which shortens a path for display. The list tests cover adding, removing,
 * recognising one file under two spellings, and passing the list through a CSettingsStore under
 * numbered entries. The store test seeds entries, reads them into a list, changes it, writes it
 * back and looks at the result through a second store. The abbreviation test is a table of path,
 * home folder and expected text.
 */
#include "framework/recentfilelist.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "framework/profile.h"
#include "support/platform.h"

namespace {

const QString kSection = QStringLiteral("Recent File List");
// Never the user's own store.
const QString kTestOrganisation = QStringLiteral("Quonda Tests");

class RecentFileListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_config.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
    }
    // The registry has no folder of the test's own: there the store is one of its own name.
    void TearDown() override { QSettings(kTestOrganisation, QStringLiteral("Quonda")).clear(); }

    // The list has room for four paths, and the pattern yields the entry names File1 to File4 that
    // the store test uses.
    static CRecentFileList MakeList() {
        return CRecentFileList(kSection, QStringLiteral("File%1"), 4, 30);
    }
    static CSettingsStore Store() {
        return CSettingsStore(kTestOrganisation, QStringLiteral("Quonda"));
    }

    QTemporaryDir m_config;
};

TEST_F(RecentFileListTest, KeepsFourMostRecentFirstAndMovesAReusedFileToTheFront) {
    if (OnWindows())
        GTEST_SKIP() << "Unix path forms and a case-sensitive file system; on Windows /d/B and "
                        "/d/b are one file";
    CRecentFileList list = MakeList();
    // Added in this order the list reads d, c, b, a. Adding b again below moves it to the front,
    // giving b, d, c, a, without a second entry.
    for (const char* path : {"/d/a.qndlst", "/d/b.qndlst", "/d/c.qndlst", "/d/d.qndlst"}) {
        list.Add(QString::fromUtf8(path));
    }
    list.Add(QStringLiteral("/d/./x/../b.qndlst"));  // the same file, spelt otherwise
    EXPECT_EQ(list.Paths(),
              QStringList({"/d/b.qndlst", "/d/d.qndlst", "/d/c.qndlst", "/d/a.qndlst"}));
    // B goes in front and pushes a out of the four places, then e does the same to c, which leaves
    // e, B, b, d.
    list.Add(QStringLiteral("/d/B.qndlst"));  // another file on a case-sensitive system
    list.Add(QStringLiteral("/d/e.qndlst"));
    EXPECT_EQ(list.Paths(),
              QStringList({"/d/e.qndlst", "/d/B.qndlst", "/d/b.qndlst", "/d/d.qndlst"}));

    // Index 1 is B. Index 7 is past the end and must change nothing, as must removing a path that
    // is not listed further down.
    list.Remove(1);
    list.Remove(7);
    EXPECT_EQ(list.Paths(), QStringList({"/d/e.qndlst", "/d/b.qndlst", "/d/d.qndlst"}));
    list.Remove(QStringLiteral("/d/b.qndlst"));
    list.Remove(QStringLiteral("/d/gone.qndlst"));
    EXPECT_EQ(list.Paths(), QStringList({"/d/e.qndlst", "/d/d.qndlst"}));
}

TEST_F(RecentFileListTest, ALinkToAListedFileCountsAsThatFile) {
    if (OnWindows())
        GTEST_SKIP() << "a symbolic link needs a privilege on Windows; wine makes a copy";
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.qndlst"));
    const QString link = dir.filePath(QStringLiteral("link.qndlst"));
    QFile(real).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(real, link));

    CRecentFileList list = MakeList();
    list.Add(real);
    list.Add(dir.filePath(QStringLiteral("other.qndlst")));
    // The link resolves to real, so it replaces that entry instead of adding a third. The list
    // keeps the spelling added last, which is why link and not real is expected in front.
    list.Add(link);
    EXPECT_EQ(list.Paths(), QStringList({link, dir.filePath(QStringLiteral("other.qndlst"))}));
}

TEST_F(RecentFileListTest, RoundTripsThroughTheStoreAndLeavesNoStaleEntries) {
    {
        CSettingsStore store = Store();
        // The seed has a gap at File2 and a repeat at File4. Reading drops both and keeps the
        // order, so four entries become two paths.
        store.WriteProfileString(kSection, "File1", "/a.qndlst");
        store.WriteProfileString(kSection, "File2", "");
        store.WriteProfileString(kSection, "File3", "/c.qndlst");
        store.WriteProfileString(kSection, "File4", "/a.qndlst");
    }
    CSettingsStore store = Store();
    CRecentFileList list = MakeList();
    list.ReadList(store);
    EXPECT_EQ(list.Paths(), QStringList({"/a.qndlst", "/c.qndlst"}));

    // With /a.qndlst gone, /c.qndlst moves from File3 to File1, and the three entries after it
    // have to disappear from the store.
    list.Remove(0);
    list.WriteList(store);
    store.Flush();
    CSettingsStore again = Store();
    // Kept in the system's own form.
    EXPECT_EQ(again.GetProfileString(kSection, "File1"),
              QDir::toNativeSeparators(QStringLiteral("/c.qndlst")));
    for (const char* entry : {"File2", "File3", "File4"}) {
        // The default "absent" tells a removed entry from one stored empty, which would read as
        // "".
        EXPECT_EQ(again.GetProfileString(kSection, entry, "absent"), "absent") << entry;
    }
}

TEST(AbbreviatePath, ShortensToThirtyCharactersKeepingTheFileName) {
    struct Case {
        const char* path;
        const char* home;
        const char* shown;
    };
    // The rows step down through ever shorter forms. First comes the full path with ~ for home,
    // then the first folder, an ellipsis and the trailing folders that fit, then an ellipsis and
    // the name, then the name alone, and last the name cut in the middle. For example, a
    // 28-character name takes 32 with "~/…/" but exactly 30 with "…/", while a 29-character one
    // stands alone. A cut name keeps 19 characters, the ellipsis and the last 10.
    const Case cases[] = {
        {"/tmp/todo.qndlst", "", "/tmp/todo.qndlst"},
        {"/home/hanako/todo.qndlst", "/home/hanako", "~/todo.qndlst"},
        {"/home/hanako/work/2024/todo.qndlst", "/home/hanako/", "~/work/2024/todo.qndlst"},
        // "~" stands for the home folder itself, not for a name that merely begins like it.
        {"/home/al2/x.qndlst", "/home/al", "/home/al2/x.qndlst"},
        {"/home/al", "/home/al", "~"},
        // Whole trailing folders as fit, after the first one.
        {"/home/hanako/documents/lists/todo.qndlst", "", "/home/…/lists/todo.qndlst"},
        {"/srv/a-rather-long-folder/todo.qndlst", "", "/srv/…/todo.qndlst"},
        {"~/x/y/z/a-long-name-of-a-list.qndlst", "", "…/a-long-name-of-a-list.qndlst"},
        {"~/x/y/z/long-name-of-a-list.qndlst", "", "~/…/long-name-of-a-list.qndlst"},
        {"/a-long-first-folder/b/c/some-list.qndlst", "", "…/some-list.qndlst"},
        {"/d/exactly-thirty-characters.qn", "", "…/exactly-thirty-characters.qn"},
        {"/d/exactly-thirty-characters.qnd", "", "exactly-thirty-characters.qnd"},
        // Thirty code points of Japanese fit; one more does not.
        {"/予定/やることやることやることやることやることやることやること.qndlst", "",
         "やることやることやることやることやるこ…ること.qndlst"},
        {"relative-and-very-long-name-of-a-file.qndlst", "", "relative-and-very-l…ile.qndlst"},
        {"/x/😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀", "", "😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀…😀😀😀😀😀😀😀😀😀😀"},
    };
    for (const Case& c : cases) {
        const QString shown =
            AbbreviatePath(QString::fromUtf8(c.path), 30, QString::fromUtf8(c.home));
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.path;
        // Length is counted in code points: an emoji takes two UTF-16 units in a QString, so
        // size() would count it twice.
        EXPECT_LE(shown.toUcs4().size(), 30) << c.path;
    }
}

}  // namespace
