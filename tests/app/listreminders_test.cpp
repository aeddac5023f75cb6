// The reminders of the window against a real notification service (dunst on its own display and
// bus): a task coming due is told, and the buttons a user presses in dunst's menu reach the
// program over the bus. The clock is the program's seam: tests set the time and fire the timer.
#include "app/listreminders.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <utility>

#include "app/quonda_fixture.h"
#include "framework/codepage.h"
#include "framework/modellistbox.h"
#include "programtext.h"
#include "support/notification_service.h"

namespace app_test {
namespace {

constexpr int64_t kNow = 1735606800;  // 2024-12-31 10:00:00 in Tokyo
constexpr int64_t kDue = kNow + 90;   // 10:01:30

class RemindersWindowTest : public AppTest {
protected:
    static void SetUpTestSuite() {
        service = new NotificationService;
        if (!service->start()) {
            startFailure = service->error();
            delete service;
            service = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete service;
        service = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(service, nullptr) << startFailure.toStdString();
        service->closeAll();
        notificationBus = [] { return service->bus(); };
    }

    // Starts the program on a list holding one open task due at kDue that shows its time, and
    // waits until the service has answered.
    void StartOnTaskDueSoon(const char* text) {
        const Task task = TaskOf(AnsiFromQString(QString::fromUtf8(text)), TASK_OPEN, 0, 1, kDue);
        auto table = std::make_unique<CQuondaDoc>();
        AddTask(*table, task);
        m_list = dir.filePath(QStringLiteral("list.qndlst"));
        ASSERT_TRUE(table->OnSaveDocument(m_list));
        ASSERT_TRUE(Start({m_list}));
        ASSERT_TRUE(QTest::qWaitFor([this] { return Reminders()->IsServiceReady(); }, 10000));
        QCoreApplication::processEvents();
    }

    ListReminders* Reminders() const { return app->GetListReminders(); }

    // Moves the clock to at and lets the timer fire, as it would at that moment.
    void ClockTo(int64_t at) {
        hooks.SetNow(at);
        Reminders()->OnTimer();
    }

    bool WaitForDisplayed(int count) {
        return QTest::qWaitFor([count] { return service->displayed() == count; }, 10000);
    }

    static NotificationService* service;
    static QString startFailure;
    QString m_list;
};

NotificationService* RemindersWindowTest::service = nullptr;
QString RemindersWindowTest::startFailure;

TEST_F(RemindersWindowTest, ATaskIsToldWhenItComesDueAndItsFinishButtonFinishesItInTheFile) {
    StartOnTaskDueSoon("会議の準備");
    EXPECT_EQ(Reminders()->NextDue(), kDue);
    ClockTo(kDue - 1);
    QTest::qWait(300);
    EXPECT_EQ(service->displayed(), 0) << "told before its time";

    ClockTo(kDue);
    ASSERT_TRUE(WaitForDisplayed(1));
    ASSERT_TRUE(service->choose(QStringLiteral("終了")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Doc()->m_state[0] == TASK_DONE; }, 10000));

    // The menu offered the three buttons, each naming the task.
    const QStringList menu = service->menu();
    for (const char* button :
         {"#終了 (会議の準備)", "#10分後 (会議の準備)", "#開く (会議の準備)"}) {
        EXPECT_TRUE(menu.filter(QString::fromUtf8(button)).size() == 1)
            << button << " in " << menu.join(QLatin1Char('|')).toStdString();
    }
    // Finished as the board's button finishes: at the moment, in the file at once, and the
    // notification taken away.
    auto stored = std::make_unique<CQuondaDoc>();
    ASSERT_TRUE(stored->OnOpenDocument(m_list));
    EXPECT_EQ(stored->m_state[0], TASK_DONE);
    EXPECT_EQ(stored->m_doneTime[0].GetTime(), kDue);
    EXPECT_TRUE(WaitForDisplayed(0));
    const QJsonObject told = service->history().at(0).toObject();
    EXPECT_EQ(told.value(QStringLiteral("summary")).toString(), QStringLiteral("会議の準備"));
    EXPECT_EQ(told.value(QStringLiteral("body")).toString(),
              QStringLiteral("期限 2024/12/31 10:01"));
    EXPECT_EQ(told.value(QStringLiteral("appname")).toString(), QStringLiteral("Quonda"));
}

TEST_F(RemindersWindowTest, TenMinutesLaterTellsAgainThenNotAgain) {
    StartOnTaskDueSoon("電話する");
    const int toldBefore = service->history().size();
    ClockTo(kDue);
    ASSERT_TRUE(WaitForDisplayed(1));
    ASSERT_TRUE(service->choose(QStringLiteral("10分後")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Reminders()->NextDue().has_value(); }, 10000));
    EXPECT_EQ(Reminders()->NextDue(), kDue + ListReminders::kSnoozeSeconds);
    service->closeAll();

    ClockTo(kDue + ListReminders::kSnoozeSeconds);
    ASSERT_TRUE(WaitForDisplayed(1));
    EXPECT_FALSE(Reminders()->NextDue().has_value());
    service->closeAll();
    EXPECT_EQ(service->history().size(), toldBefore + 2);
    EXPECT_EQ(Doc()->m_state[0], TASK_OPEN);
}

TEST_F(RemindersWindowTest, AFinishWaitsWhileADialogIsOpen) {
    StartOnTaskDueSoon("報告書");
    ClockTo(kDue);
    ASSERT_TRUE(WaitForDisplayed(1));
    QDialog dialog(Frame());
    dialog.setModal(true);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

    ASSERT_TRUE(service->choose(QStringLiteral("終了")));
    QTest::qWait(1500);
    EXPECT_EQ(Doc()->m_state[0], TASK_OPEN) << "finished under a dialog";

    dialog.close();
    Reminders()->OnDialogCheck();
    EXPECT_EQ(Doc()->m_state[0], TASK_DONE);
}

// 開く on a task that a ticked filter hides unticks the filter and selects the task; on one that
// has been finished since, it says that the task is gone rather than doing nothing.
TEST_F(RemindersWindowTest, OpenShowsATaskThatTheFiltersHide) {
    StartOnTaskDueSoon("会議の準備");
    auto* check = FindControl<QCheckBox>(View(), IDC_FILTER_CHECK1);
    FindControl<QLineEdit>(View(), IDC_FILTER_EDIT1)->setText(QStringLiteral("ほかの言葉"));
    check->click();
    ASSERT_EQ(Rows(IDC_OPEN_LIST).size(), 0);
    ClockTo(kDue);
    ASSERT_TRUE(WaitForDisplayed(1));
    ASSERT_TRUE(service->choose(QStringLiteral("開く")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !check->isChecked(); }, 10000));
    EXPECT_EQ(FindControl<CModelListBox>(View(), IDC_OPEN_LIST)->GetCurSel(), 0);
    EXPECT_EQ(hooks.messages(), QStringList());
}

TEST_F(RemindersWindowTest, OpenOnATaskFinishedSinceSaysItIsGone) {
    StartOnTaskDueSoon("会議の準備");
    ClockTo(kDue);
    ASSERT_TRUE(WaitForDisplayed(1));
    View()->FinishTask(0);
    ASSERT_TRUE(service->choose(QStringLiteral("開く")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hooks.messages().isEmpty(); }, 10000));
    EXPECT_EQ(hooks.messages(), QStringList({ProgramText::Tr(ProgramText::kReminderTaskGone)}));
}

TEST_F(RemindersWindowTest, TurnedOffItTellsNothingAndKeepsTheChoiceAtOnce) {
    StartOnTaskDueSoon("会議");
    ASSERT_TRUE(Menu()->GetAction(ID_REMINDERS)->isChecked());
    ASSERT_TRUE(Menu()->Execute(ID_REMINDERS));
    Menu()->UpdateCommandUI();
    EXPECT_FALSE(Menu()->GetAction(ID_REMINDERS)->isChecked());
    EXPECT_EQ(Stored(QStringLiteral("remind"), QStringLiteral("on")).toInt(), 0);

    ClockTo(kDue);
    QTest::qWait(500);
    EXPECT_EQ(service->displayed(), 0);
    EXPECT_FALSE(Reminders()->NextDue().has_value());
}

// dunst, as most services, reads markup in the body: a task's "<" and "&" must reach the screen
// as they were typed, not as tags or entities.
TEST_F(RemindersWindowTest, TextsThatLookLikeMarkupShowAsTyped) {
    auto table = std::make_unique<CQuondaDoc>();
    for (const char* text : {"<b>予定</b> の確認", "R&D 会議 &amp; 報告"}) {
        AddTask(*table,
                TaskOf(AnsiFromQString(QString::fromUtf8(text)), TASK_OPEN, 0, 1, kNow - 3600));
    }
    m_list = dir.filePath(QStringLiteral("list.qndlst"));
    ASSERT_TRUE(table->OnSaveDocument(m_list));
    ASSERT_TRUE(Start({m_list}));
    ASSERT_TRUE(WaitForDisplayed(1));
    service->closeAll();
    // What dunst draws: its message is markup, the summary in bold above the body.
    QString shown = service->history().at(0).toObject().value(QStringLiteral("message")).toString();
    shown.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    for (const auto& [entity, character] : {std::pair{"&lt;", "<"},
                                            {"&gt;", ">"},
                                            {"&quot;", "\""},
                                            {"&apos;", "'"},
                                            {"&amp;", "&"}}) {
        shown.replace(QLatin1String(entity), QLatin1String(character));
    }
    EXPECT_EQ(
        shown,
        QStringLiteral("期限の来たタスクが 2 件あります\n<b>予定</b> の確認\nR&D 会議 &amp; 報告"));
}

}  // namespace
}  // namespace app_test
