// The window's sync against a real Radicale: linking through ファイル > 同期の設定…, 今すぐ同期 and
// the automatic syncs bringing the server's changes to the board and the board's to the server,
// a sync held while the item editor is open, failures told once per kind, the last sync before
// the program closes, and a certificate trusted only by an explicit choice.
#include "app/listsync.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>

#include "app/quonda_fixture.h"
#include "dialogs/syncsettingsdlg.h"
#include "sync/caldavclient_fixture.h"
#include "sync/synclink.h"
#include "sync/syncstate.h"

namespace app_test {
namespace {

using ::testing::HasSubstr;

constexpr int kWaitMs = 60000;  // a hang, not a speed goal

class SyncWindowTest : public AppTest {
protected:
    static void SetUpTestSuite() {
        s_server = std::make_unique<RadicaleServer>();
        if (!s_server->start()) s_startError = s_server->error();
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override {
        ASSERT_TRUE(s_startError.isEmpty()) << s_startError.toStdString();
        if (!s_server->running()) {
            ASSERT_TRUE(s_server->restart()) << s_server->error().toStdString();
        }
    }

    ListSync* Sync() const { return dynamic_cast<ListSync*>(app->GetListSync()); }

    // Starts on a list of tasks named name; each test has its own, so its own collection.
    void StartOn(const QString& name, std::initializer_list<const char*> tasks) {
        path = dir.filePath(name);
        WriteFileBytes(path, TableToBytes(*TableOf(tasks)));
        ASSERT_TRUE(Start({path}));
        QCoreApplication::processEvents();
    }

    // Runs dialog 132 as a user does: answer gets the dialog and presses its buttons; the
    // dialog's questions to the server are waited for here.
    int RunSettings(std::function<void(SyncSettingsDlg&)> answer) {
        int result = -1;
        hooks.OnModal([&](CDialog& d) {
            auto& dlg = dynamic_cast<SyncSettingsDlg&>(d);
            answer(dlg);
            result = dlg.result();
            return result;
        });
        EXPECT_TRUE(Menu()->Execute(ID_SYNC_SETTINGS));
        hooks.OnModal(nullptr);
        return result;
    }
    static void Type(SyncSettingsDlg& d, int id, const QString& text) {
        FindControl<QLineEdit>(&d, id)->setText(text);
    }
    // Presses button and waits until the dialog has the server's answer.
    static void Press(SyncSettingsDlg& d, int button) {
        FindControl<QPushButton>(&d, button)->click();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return d.result() != 0 || FindControl<QPushButton>(&d, IDOK)->isEnabled(); },
            kWaitMs));
    }
    static QString Status(SyncSettingsDlg& d) {
        return FindControl<QLabel>(&d, IDC_SYNC_STATUS)->text();
    }

    // Links the list to a new collection named after its file, through the dialog.
    void Link() {
        const int result = RunSettings([](SyncSettingsDlg& d) {
            Type(d, IDC_SYNC_URL, s_server->principalUrl().toString());
            Type(d, IDC_SYNC_USER, s_server->user());
            Type(d, IDC_SYNC_PASSWORD, s_server->password());
            Press(d, IDOK);
        });
        ASSERT_EQ(result, IDOK);
        WaitForSync();
        const std::optional<SyncLink> link = LoadSyncLink(path);
        ASSERT_TRUE(link.has_value());
        collection = link->collection;
    }
    void WaitForSync() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !Sync()->IsRunning(); }, kWaitMs));
        QCoreApplication::processEvents();
    }
    // A change of the board's reaches its file; the sync after it settles, at once.
    void SyncAfterChange() {
        QCoreApplication::processEvents();
        Sync()->OnChangeSettled();
        WaitForSync();
    }

    QString OpenRows() const { return Rows(IDC_OPEN_LIST).join('\n'); }
    QString DoneRows() const { return Rows(IDC_DONE_LIST).join('\n'); }

    // Every item on the server, its body by its summary.
    std::map<QString, DavItem> ServerItems() { return ServerItemsOf(collection); }
    std::map<QString, DavItem> ServerItemsOf(const QUrl& of) {
        const DavTestClient::Items listed = dav.listEtags(of);
        QStringList hrefs;
        for (const DavItem& item : listed.items) hrefs << item.href;
        std::map<QString, DavItem> items;
        for (const DavItem& item : dav.multiget(of, hrefs).items) {
            const int at = item.data.indexOf("SUMMARY:");
            const QByteArray summary = item.data.mid(at + 8, item.data.indexOf('\r', at) - at - 8);
            items[QString::fromUtf8(summary)] = item;
        }
        return items;
    }
    void PutRaw(const QString& href, const QByteArray& body, const QByteArray& etag = {}) {
        ASSERT_TRUE(dav.put(CalDavClient::ItemUrl(collection, href), body, etag).error.ok());
    }

    static inline std::unique_ptr<RadicaleServer> s_server;
    static inline QString s_startError;
    DavTestClient dav{SettingsFor(*s_server)};
    QString path;
    QUrl collection;
};

TEST_F(SyncWindowTest, LinkedThroughTheDialogTheBoardAndTheServerFollowEachOther) {
    StartOn(QStringLiteral("work.qndlst"), {"\x8b\x8d\x93\xfb", "walk"});  // 牛乳
    Menu()->UpdateCommandUI();
    EXPECT_TRUE(Menu()->IsEnabled(ID_SYNC_SETTINGS));
    EXPECT_FALSE(Menu()->IsEnabled(ID_SYNC_NOW));
    // Not linked: the sync is not loaded until the settings are asked for.
    EXPECT_EQ(app->GetListSync(), nullptr);

    // Plain HTTP reaches this machine only: refused before anything is sent.
    RunSettings([](SyncSettingsDlg& d) {
        Type(d, IDC_SYNC_URL, QStringLiteral("http://192.0.2.1/dav/"));
        Type(d, IDC_SYNC_USER, QStringLiteral("alice"));
        Press(d, IDC_SYNC_FIND);
        EXPECT_THAT(Status(d).toStdString(), HasSubstr("暗号化されていない HTTP"));
        FindControl<QPushButton>(&d, IDCANCEL)->click();
    });
    EXPECT_FALSE(LoadSyncLink(path).has_value());

    Link();
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - work.qndlst (同期 10:00)"));
    EXPECT_TRUE(Menu()->IsEnabled(ID_SYNC_NOW));
    std::map<QString, DavItem> items = ServerItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items.count(QStringLiteral("牛乳")));
    // No secret store here: the user hears that the password lasts only this run, in Japanese
    // alone (the store's reason is in English).
    const QStringList notStored = hooks.messages().filter("パスワードを保管できません");
    ASSERT_EQ(notStored.size(), 1);
    EXPECT_FALSE(notStored[0].contains(QRegularExpression("[A-Za-z]{3,}")))
        << notStored[0].toStdString();

    // Changed on the server by another client: on the board after 今すぐ同期.
    DavItem walk = items[QStringLiteral("walk")];
    walk.data.replace("SUMMARY:walk", "SUMMARY:walk the dog");
    PutRaw(walk.href, walk.data, walk.etag);
    EXPECT_TRUE(Menu()->Execute(ID_SYNC_NOW));
    WaitForSync();
    EXPECT_THAT(OpenRows().toStdString(), HasSubstr("walk the dog"));
    EXPECT_THAT(FileBytes(path).toStdString(), HasSubstr("walk the dog"));

    // New on the server: on the board after the periodic sync.
    PutRaw(collection.path() + "phone-1.ics", Vtodo("phone-1", "from the phone"));
    Sync()->OnPeriodicSync();
    WaitForSync();
    EXPECT_THAT(OpenRows().toStdString(), HasSubstr("from the phone"));

    // Finished on the board: on the server after the change settles.
    ClickListRow(FindControl<QAbstractItemView>(View(), IDC_OPEN_LIST), 0);
    FindControl<QPushButton>(View(), IDC_FINISH)->click();
    SyncAfterChange();
    items = ServerItems();
    EXPECT_THAT(items[QStringLiteral("牛乳")].data.toStdString(), HasSubstr("STATUS:COMPLETED"));
    EXPECT_EQ(items.size(), 3u);

    // 解除 forgets the link and the state; the server keeps the tasks.
    const int result = RunSettings([](SyncSettingsDlg& d) {
        EXPECT_EQ(FindControl<QLineEdit>(&d, IDC_SYNC_USER)->text(), s_server->user());
        EXPECT_EQ(FindControl<QLineEdit>(&d, IDC_SYNC_PASSWORD)->text(), QString());
        FindControl<QPushButton>(&d, IDC_SYNC_UNLINK)->click();
    });
    EXPECT_EQ(result, SyncSettingsDlg::IDUNLINK);
    EXPECT_FALSE(LoadSyncLink(path).has_value());
    EXPECT_FALSE(QFile::exists(SyncStatePath(path)));
    EXPECT_FALSE(Menu()->IsEnabled(ID_SYNC_NOW));
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - work.qndlst"));
    EXPECT_EQ(ServerItems().size(), 3u);

    // An untitled list has no file to link.
    EXPECT_TRUE(Menu()->Execute(ID_FILE_NEW));
    QCoreApplication::processEvents();
    EXPECT_FALSE(Menu()->IsEnabled(ID_SYNC_SETTINGS));
}

TEST_F(SyncWindowTest, ASyncWaitsWhileTheItemEditorIsOpen) {
    StartOn(QStringLiteral("editor.qndlst"), {"a"});
    Link();
    PutRaw(collection.path() + "b.ics", Vtodo("b", "b from the server"));

    // A sync under way when the editor opens: its answers arrive, and it waits.
    Sync()->OnPeriodicSync();
    bool heldWhileOpen = false;
    hooks.OnModal([&](CDialog& d) {
        // Shown for real, so that it is the window's modal dialog.
        d.setWindowModality(Qt::ApplicationModal);
        d.show();
        heldWhileOpen = QTest::qWaitFor([&] { return Sync()->IsWaitingForDialog(); }, kWaitMs) &&
                        !OpenRows().contains("b from the server");
        // One asked for meanwhile does not start either.
        Sync()->OnPeriodicSync();
        d.hide();
        return IDCANCEL;
    });
    FindControl<QPushButton>(View(), IDC_ADD)->click();
    hooks.OnModal(nullptr);
    EXPECT_TRUE(heldWhileOpen);
    EXPECT_FALSE(OpenRows().contains("b from the server"));

    Sync()->OnDialogCheck();
    WaitForSync();
    EXPECT_THAT(OpenRows().toStdString(), HasSubstr("b from the server"));
}

TEST_F(SyncWindowTest, AFailureShowsInTheCaptionAndIsToldOncePerKind) {
    StartOn(QStringLiteral("failing.qndlst"), {"a"});
    Link();
    const size_t toldBefore = hooks.messages().size();
    s_server->stop();

    for (int tick = 0; tick < 3; ++tick) {
        Sync()->OnPeriodicSync();
        WaitForSync();
    }
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - failing.qndlst (同期できません)"));
    ASSERT_EQ(hooks.messages().size(), toldBefore + 1);
    EXPECT_THAT(hooks.messages().back().toStdString(), HasSubstr("に接続できません"));
    // Asked for: told again.
    EXPECT_TRUE(Menu()->Execute(ID_SYNC_NOW));
    WaitForSync();
    EXPECT_EQ(hooks.messages().size(), toldBefore + 2);

    // Back again: the caption says so, and the next failure is told again.
    ASSERT_TRUE(s_server->restart()) << s_server->error().toStdString();
    Sync()->OnPeriodicSync();
    WaitForSync();
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - failing.qndlst (同期 10:00)"));
    s_server->stop();
    Sync()->OnPeriodicSync();
    WaitForSync();
    EXPECT_EQ(hooks.messages().size(), toldBefore + 3);
}

// What a sync brings is saved by the sync itself: no change to send, nothing to wait for at the
// close. A change that a failed sync could not send is still to send, and the close sends it.
TEST_F(SyncWindowTest, OnlyTheUsersChangesWaitToBeSentAFailedSyncKeepsThem) {
    StartOn(QStringLiteral("pending.qndlst"), {"a", "b"});
    Link();
    PutRaw(collection.path() + "phone-1.ics", Vtodo("phone-1", "from the phone"));
    EXPECT_TRUE(Menu()->Execute(ID_SYNC_NOW));
    WaitForSync();
    ASSERT_THAT(OpenRows().toStdString(), HasSubstr("from the phone"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(Sync()->SyncBeforeClose([] {}));

    ClickListRow(FindControl<QAbstractItemView>(View(), IDC_OPEN_LIST), 1);
    FindControl<QPushButton>(View(), IDC_FINISH)->click();
    s_server->stop();
    SyncAfterChange();
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - pending.qndlst (同期できません)"));
    ASSERT_TRUE(s_server->restart()) << s_server->error().toStdString();
    CloseMainWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return app->GetMainWnd() == nullptr; }, kWaitMs));
    EXPECT_THAT(ServerItems()[QStringLiteral("b")].data.toStdString(),
                HasSubstr("STATUS:COMPLETED"));
}

TEST_F(SyncWindowTest, ClosingSendsTheLastChangeFirst) {
    StartOn(QStringLiteral("closing.qndlst"), {"a", "b"});
    Link();
    ClickListRow(FindControl<QAbstractItemView>(View(), IDC_OPEN_LIST), 1);
    FindControl<QPushButton>(View(), IDC_FINISH)->click();
    QCoreApplication::processEvents();

    CloseMainWindow();
    ASSERT_NE(app->GetMainWnd(), nullptr);
    EXPECT_FALSE(Frame()->isEnabled());
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - closing.qndlst (同期中…)"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return app->GetMainWnd() == nullptr; }, kWaitMs));
    EXPECT_THAT(ServerItems()[QStringLiteral("b")].data.toStdString(),
                HasSubstr("STATUS:COMPLETED"));
}

TEST_F(SyncWindowTest, ClosingWaitsForADeadServerNoLongerThanTheCloseWait) {
    StartOn(QStringLiteral("frozen.qndlst"), {"a"});
    Link();
    ClickListRow(FindControl<QAbstractItemView>(View(), IDC_OPEN_LIST), 0);
    FindControl<QPushButton>(View(), IDC_FINISH)->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(s_server->freeze());

    CloseMainWindow();
    QCoreApplication::processEvents();
    ASSERT_NE(app->GetMainWnd(), nullptr);
    EXPECT_TRUE(Sync()->IsRunning());
    Sync()->OnCloseWaitOver();
    EXPECT_EQ(app->GetMainWnd(), nullptr);
    // The list is in its file; the server gets the change at the next sync.
    CQuondaDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(path));
    EXPECT_EQ(saved.m_state[0], TASK_DONE);
    EXPECT_TRUE(hooks.messages().filter("接続").isEmpty());
    ASSERT_TRUE(s_server->thaw());
}

TEST_F(SyncWindowTest, ARefusedCertificateIsTrustedOnlyByTickingItsFingerprint) {
    RadicaleServer tls({.tls = true});
    ASSERT_TRUE(tls.start()) << tls.error().toStdString();
    StartOn(QStringLiteral("tls.qndlst"), {"a"});
    const QString readable = tls.opensslFingerprint();
    ASSERT_FALSE(readable.isEmpty()) << tls.error().toStdString();

    const int result = RunSettings([&](SyncSettingsDlg& d) {
        Type(d, IDC_SYNC_URL, tls.principalUrl().toString());
        Type(d, IDC_SYNC_USER, tls.user());
        Type(d, IDC_SYNC_PASSWORD, tls.password());
        auto* trust = FindControl<QCheckBox>(&d, IDC_SYNC_TRUST);
        EXPECT_TRUE(trust->isHidden());
        Press(d, IDC_SYNC_FIND);
        // Whole, on two lines of the dialog's width, with the text naming the box it means.
        auto* status = FindControl<QLabel>(&d, IDC_SYNC_STATUS);
        EXPECT_THAT(Status(d).remove('\n').toStdString(), HasSubstr(readable.toStdString()));
        EXPECT_THAT(Status(d).toStdString(), HasSubstr("「" + trust->text().toStdString() + "」"));
        for (const QString& line : Status(d).split('\n'))
            if (!line.contains(' ')) {
                EXPECT_LE(status->fontMetrics().horizontalAdvance(line), status->width())
                    << line.toStdString();
            }
        EXPECT_LE(status->heightForWidth(status->width()), status->height());
        EXPECT_FALSE(trust->isHidden());
        EXPECT_FALSE(trust->isChecked());
        // OK without the choice is refused the same way: the dialog stays.
        Press(d, IDOK);
        EXPECT_EQ(d.result(), 0);
        trust->setChecked(true);
        Press(d, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    WaitForSync();
    const std::optional<SyncLink> link = LoadSyncLink(path);
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->pinnedSha256, tls.certificateSha256());
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - tls.qndlst (同期 10:00)"));
}

// A link quonda-cli made, on a machine with no secret store: the window says the password is
// missing (not refused), takes QUONDA_SYNC_PASSWORD, and its dialog shows the collection by name
// and asks about what its fields say.
TEST_F(SyncWindowTest, ALinkedListWhoseSyncCannotBeLoadedSaysSoInTheCaption) {
    path = dir.filePath(QStringLiteral("unloaded.qndlst"));
    WriteFileBytes(path, TableToBytes(*TableOf({"a"})));
    SyncLink link;
    link.url = s_server->rootUrl();
    link.collection = s_server->principalUrl();
    ASSERT_TRUE(SaveSyncLink(path, link));
    syncMissing = true;

    ASSERT_TRUE(Start({path}));
    QCoreApplication::processEvents();
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - unloaded.qndlst (同期できません)"));
    Menu()->UpdateCommandUI();
    EXPECT_FALSE(Menu()->IsEnabled(ID_SYNC_NOW));
    // The settings try again, and say the same.
    Frame()->SetCaptionNote(QString());
    EXPECT_TRUE(Menu()->Execute(ID_SYNC_SETTINGS));
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - unloaded.qndlst (同期できません)"));
    EXPECT_EQ(app->GetListSync(), nullptr);
}

TEST_F(SyncWindowTest, ALinkMadeElsewhereWithoutAPasswordIsToldAndTheDialogFollowsItsFields) {
    path = dir.filePath(QStringLiteral("elsewhere.qndlst"));
    WriteFileBytes(path, TableToBytes(*TableOf({"a"})));
    const QUrl made = dav.makeCalendar(dav.discover(s_server->principalUrl()).homeSet,
                                       QStringLiteral("elsewhere"))
                          .url;
    ASSERT_FALSE(made.isEmpty());
    SyncLink link;
    link.url = s_server->rootUrl();
    link.collection = made;
    link.collectionName = QStringLiteral("elsewhere");
    link.user = s_server->user();
    ASSERT_TRUE(SaveSyncLink(path, link));

    ASSERT_TRUE(Start({path}));
    QCoreApplication::processEvents();
    WaitForSync();
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - elsewhere.qndlst (同期できません)"));
    ASSERT_FALSE(hooks.messages().isEmpty());
    EXPECT_THAT(hooks.messages().back().toStdString(), HasSubstr("パスワードがありません"));
    EXPECT_THAT(hooks.messages().back().toStdString(), HasSubstr("QUONDA_SYNC_PASSWORD"));

    RunSettings([](SyncSettingsDlg& d) {
        auto* list = FindControl<QListWidget>(&d, IDC_SYNC_COLLECTIONS);
        EXPECT_TRUE(QTest::qWaitFor([&] { return FindControl<QPushButton>(&d, IDOK)->isEnabled(); },
                                    kWaitMs));
        EXPECT_THAT(Status(d).toStdString(), HasSubstr("パスワードが要ります"));
        // By its name, though the server refused to list anything without a password.
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("elsewhere"));
        // Another server typed: the collections of the first are gone, and the test asks it.
        auto* url = FindControl<QLineEdit>(&d, IDC_SYNC_URL);
        url->setFocus();
        QTest::keyClick(url, Qt::Key_End);
        QTest::keyClicks(url, QStringLiteral("x"));
        url->setText(QStringLiteral("http://127.0.0.1:9/"));
        EXPECT_EQ(list->count(), 0);
        Press(d, IDC_SYNC_TEST);
        EXPECT_THAT(Status(d).toStdString(), HasSubstr("http://127.0.0.1:9 に接続できません"));
        FindControl<QPushButton>(&d, IDCANCEL)->click();
    });

    qputenv("QUONDA_SYNC_PASSWORD", s_server->password().toUtf8());
    EXPECT_TRUE(Menu()->Execute(ID_SYNC_NOW));
    WaitForSync();
    qunsetenv("QUONDA_SYNC_PASSWORD");
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - elsewhere.qndlst (同期 10:00)"));
    EXPECT_EQ(ServerItemsOf(made).size(), 1u);
}

// A server that refuses one task for what it is (here too large): the user is told which, in
// Japanese, once; again when 今すぐ同期 asks. The sync itself went.
TEST_F(SyncWindowTest, ATaskTheServerRefusesIsToldByItsTextOnce) {
    CalDavServer::Options options;
    options.maxContentLength = 2000;
    RadicaleServer small(options);
    ASSERT_TRUE(small.start()) << small.error().toStdString();
    DavTestClient own(SettingsFor(small));
    const QUrl made =
        own.makeCalendar(own.discover(small.principalUrl()).homeSet, QStringLiteral("small")).url;
    ASSERT_FALSE(made.isEmpty());
    path = dir.filePath(QStringLiteral("small.qndlst"));
    const std::string longText = "long " + std::string(2500, 'x');
    WriteFileBytes(path, TableToBytes(*TableOf({"a", longText.c_str()})));
    SyncLink link;
    link.url = small.rootUrl();
    link.collection = made;
    link.collectionName = QStringLiteral("small");
    link.user = small.user();
    ASSERT_TRUE(SaveSyncLink(path, link));
    qputenv("QUONDA_SYNC_PASSWORD", small.password().toUtf8());

    ASSERT_TRUE(Start({path}));
    QCoreApplication::processEvents();
    WaitForSync();
    const QString told = QString::fromStdString("タスク「" + longText + "」を受け付けませんでした");
    EXPECT_EQ(hooks.messages().filter(told).size(), 1) << hooks.messages().join('\n').toStdString();
    EXPECT_EQ(Caption(), QStringLiteral("Quonda - small.qndlst (同期 10:00)"));
    EXPECT_EQ(own.fetchAll(made).items.size(), 1) << "the other task went";
    Sync()->OnPeriodicSync();
    WaitForSync();
    EXPECT_EQ(hooks.messages().filter(told).size(), 1);
    EXPECT_TRUE(Menu()->Execute(ID_SYNC_NOW));
    WaitForSync();
    qunsetenv("QUONDA_SYNC_PASSWORD");
    EXPECT_EQ(hooks.messages().filter(told).size(), 2);
}

}  // namespace
}  // namespace app_test
