// ListReminders: reminds, through the desktop's notification service, of the open tasks of the
// list in the main window as they come due. One timer runs to the next due moment; the plan is
// made again whenever the board rebuilds its lists (a command, a read after an outside change, a
// sync) and whenever another list is opened. What was told is remembered per list, so a
// restart neither repeats a reminder nor loses one: what came due while the program was not
// running is told at start-up, in one notification when there are several. The buttons of a
// notification finish the task as the board's button does, or tell again in ten minutes; a
// click brings the window up with the task selected. Without a notification service there are
// no reminders and nothing else changes.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "remind/remindernotice.h"
#include "remind/reminderplan.h"

class CMainFrame;
class CQuondaDoc;
class CQuondaView;
class CSettingsStore;
class DesktopNotifier;
class QTimer;

class ListReminders : public QObject {
    Q_OBJECT
public:
    // How much later 10分後 tells again, in seconds.
    static constexpr int64_t kSnoozeSeconds = 10 * 60;
    // The longest the timer sleeps before it looks at the clock again: a suspended machine or a
    // clock set forward does not keep a reminder back for longer.
    static constexpr int kLongestWaitMs = 60 * 1000;

    // Follows the document of frame's view and tells through notifier, which it takes over.
    // frame and settings must outlive this object or be deleted first.
    ListReminders(CMainFrame& frame, CSettingsStore& settings, DesktopNotifier* notifier,
                  QObject* parent = nullptr);
    // Keeps what was told, up to now, for the next run.
    ~ListReminders() override;

    // Asks for the notification service, when reminders are on; plans once it answers.
    void Start();
    // Plans again on the event loop, once for many calls.
    void PostReplan();
    // Plans now: tells what is due, keeps it, and sets the timer to the next due moment.
    void Replan();

    // The timer's handler, which tests call rather than wait for.
    void OnTimer();
    // A button of a notification, or a click on it (the service's action names); the finish
    // waits while a dialog is open.
    void OnAction(int notice, const QString& action);
    void OnDialogCheck();

    // Menu commands: 編集 > リマインダー, リマインダーの時刻…, ログイン時に起動.
    void OnToggleReminders();
    void OnReminderTime();
    void OnToggleAutostart();

    bool IsOn() const { return m_on; }
    bool IsServiceReady() const;
    const ReminderMemory& Memory() const { return m_memory; }
    std::optional<int64_t> NextDue() const { return m_next; }
    // The notifications shown so far this run, by the number the notifier gave them.
    const std::map<int, ReminderNotice>& Shown() const { return m_shown; }
    DesktopNotifier& Notifier() { return *m_notifier; }

private:
    CQuondaDoc* Document() const;
    CQuondaView* View() const;
    bool DialogOpen() const;
    // Takes the list that is open now: its memory read, the one before kept.
    void TakeList();
    void KeepMemory();
    void Tell(const std::vector<DueReminder>& due);
    void Arm(int64_t now);
    void RaiseWindow();
    void RunAction(int notice, const QString& action);
    void BindCommands();

    QPointer<CMainFrame> m_frame;
    CSettingsStore& m_settings;
    DesktopNotifier* m_notifier;
    QTimer* m_timer;
    QTimer* m_dialogTimer;
    bool m_on = true;
    ReminderSettings m_reminderSettings;

    bool m_listTaken = false;
    QString m_path;  // the list the memory is for; empty for an untitled one (memory only)
    ReminderMemory m_memory;
    bool m_memoryChanged = false;
    bool m_catchingUp = true;
    bool m_replanPosted = false;
    std::optional<int64_t> m_next;
    std::map<int, ReminderNotice> m_shown;
    std::vector<std::pair<int, QString>> m_waitingActions;
};
