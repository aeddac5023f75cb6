#include "app/listreminders.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>

#include "app/mainfrm.h"
#include "board/quondaview.h"
#include "desktop/desktopintegration.h"
#include "dialogs/remindertimedlg.h"
#include "framework/ctime.h"
#include "framework/fileexception.h"
#include "framework/menu.h"
#include "framework/messagebox.h"
#include "programtext.h"
#include "remind/desktopnotifier.h"
#include "remind/remindermemory.h"
#include "resource.h"
#include "settingstable.h"
#include "store/quondadoc.h"

namespace {

namespace Settings = ProgramSettings;

// How often a finish asked for from a notification looks again for the dialog to close.
constexpr int kDialogCheckMs = 500;

int64_t Now() {
    return CTime::GetCurrentTime().GetTime();
}

}  // namespace

ListReminders::ListReminders(CMainFrame& frame, CSettingsStore& settings,
                             DesktopNotifier* notifier, QObject* parent)
    : QObject(parent),
      m_frame(&frame),
      m_settings(settings),
      m_notifier(notifier),
      m_timer(new QTimer(this)),
      m_dialogTimer(new QTimer(this)) {
    m_on = Settings::Read(settings, Settings::kRemindersOn) != 0;
    m_reminderSettings.dateOnlyMinute =
        std::clamp(Settings::Read(settings, Settings::kRemindDateOnlyMinute), 0, 24 * 60 - 1);
    m_notifier->setParent(this);
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &ListReminders::OnTimer);
    m_dialogTimer->setInterval(kDialogCheckMs);
    m_dialogTimer->setSingleShot(true);
    connect(m_dialogTimer, &QTimer::timeout, this, &ListReminders::OnDialogCheck);
    connect(m_notifier, &DesktopNotifier::Ready, this, &ListReminders::Replan);
    connect(m_notifier, &DesktopNotifier::Action, this, &ListReminders::OnAction);
    if (CQuondaView* view = View()) {
        connect(view, &CQuondaView::ListsRebuilt, this, &ListReminders::PostReplan);
    }
    BindCommands();
}

ListReminders::~ListReminders() {
    // Up to now everything was either told or passed over on purpose (reminders off).
    if (m_listTaken && (!m_on || IsServiceReady())) {
        const int64_t now = Now();
        if (now > m_memory.remindedUpTo) {
            m_memory.remindedUpTo = now;
            m_memoryChanged = true;
        }
    }
    KeepMemory();
}

bool ListReminders::IsServiceReady() const {
    return m_notifier->IsReady();
}

CQuondaDoc* ListReminders::Document() const {
    if (!m_frame || m_frame->IsDestroyed()) return nullptr;
    return static_cast<CQuondaDoc*>(m_frame->GetActiveDocument());
}

CQuondaView* ListReminders::View() const {
    if (!m_frame || m_frame->IsDestroyed()) return nullptr;
    return qobject_cast<CQuondaView*>(m_frame->GetActiveView());
}

bool ListReminders::DialogOpen() const {
    return QApplication::activeModalWidget() != nullptr;
}

void ListReminders::Start() {
    if (m_on) m_notifier->Connect();
}

void ListReminders::PostReplan() {
    if (m_replanPosted) return;
    m_replanPosted = true;
    QTimer::singleShot(0, this, [this] {
        m_replanPosted = false;
        Replan();
    });
}

void ListReminders::TakeList() {
    const CQuondaDoc* doc = Document();
    const QString path = doc != nullptr ? doc->GetPathName() : QString();
    if (m_listTaken && path == m_path) return;
    KeepMemory();
    const bool first = !m_listTaken;
    m_listTaken = true;
    m_path = path;
    m_catchingUp = true;
    std::optional<ReminderMemory> stored;
    if (!m_path.isEmpty()) {
        QString error;
        stored = LoadReminderMemory(ReminderMemoryPath(m_path), &error);
        if (!error.isEmpty()) qCWarning(lcRemind) << "reminder memory passed over:" << error;
    }
    // A list never watched before: the first of the run starts with today; one opened or
    // saved under a new name later goes on from the list before, so nothing is told twice.
    if (stored) {
        m_memory = *stored;
    } else if (first) {
        m_memory = FreshReminderMemory(Now());
    }
    m_memoryChanged = !stored.has_value();
}

void ListReminders::KeepMemory() {
    if (!m_memoryChanged || m_path.isEmpty()) return;
    const QString path = ReminderMemoryPath(m_path);
    try {
        SaveReminderMemory(path, m_memory);
        m_memoryChanged = false;
    } catch (const CFileException& failure) {
        // Told again next time at worst; nothing of the list is at stake.
        qCWarning(lcRemind) << "reminder memory not kept:"
                            << FileErrorMessage(failure.m_cause, path);
    }
}

void ListReminders::Replan() {
    const CQuondaDoc* doc = Document();
    if (doc == nullptr) return;
    TakeList();
    const int64_t now = Now();
    if (!m_on) {
        // Off: what comes due meanwhile is passed over, not saved up for later.
        m_memory.remindedUpTo = std::max(m_memory.remindedUpTo, now);
        m_memoryChanged = true;
        m_timer->stop();
        m_next.reset();
        return;
    }
    if (!IsServiceReady()) return;
    ReminderPlan plan = PlanReminders(*doc, m_reminderSettings, m_memory, now);
    if (!plan.due.empty() && !m_path.isEmpty()) {
        // Another window on the same list may have told them already.
        if (auto stored = LoadReminderMemory(ReminderMemoryPath(m_path), nullptr);
            stored && stored->remindedUpTo > m_memory.remindedUpTo) {
            m_memory = *stored;
            plan = PlanReminders(*doc, m_reminderSettings, m_memory, now);
        }
    }
    if (!plan.due.empty()) {
        Tell(plan.due);
        m_memory = MemoryAfterShowing(*doc, m_memory, now);
        m_memoryChanged = true;
        KeepMemory();
    } else if (now > m_memory.remindedUpTo) {
        // A task given a moment already past is not told: it did not come due while watched.
        // Kept on disk at the next tell or when the list goes.
        m_memory.remindedUpTo = now;
        m_memoryChanged = true;
    }
    m_catchingUp = false;
    m_next = plan.next;
    Arm(now);
}

void ListReminders::Tell(const std::vector<DueReminder>& due) {
    const CQuondaDoc* doc = Document();
    for (ReminderNotice& notice : NoticesFor(*doc, due, m_catchingUp)) {
        const int id = m_notifier->Show(notice, notice.tasks.size() == 1);
        m_shown.emplace(id, std::move(notice));
    }
}

void ListReminders::Arm(int64_t now) {
    if (!m_next) {
        m_timer->stop();
        return;
    }
    const int64_t waitMs = std::clamp<int64_t>((*m_next - now) * 1000, 0, kLongestWaitMs);
    m_timer->start(static_cast<int>(waitMs));
}

void ListReminders::OnTimer() {
    const int64_t now = Now();
    if (m_next && now >= *m_next) {
        Replan();
    } else {
        Arm(now);
    }
}

void ListReminders::OnAction(int notice, const QString& action) {
    if (action == QLatin1String(DesktopNotifier::kFinishAction) && DialogOpen()) {
        m_waitingActions.emplace_back(notice, action);
        m_dialogTimer->start();
        return;
    }
    RunAction(notice, action);
}

void ListReminders::OnDialogCheck() {
    if (DialogOpen()) {
        m_dialogTimer->start();
        return;
    }
    for (const auto& [notice, action] : std::exchange(m_waitingActions, {})) {
        RunAction(notice, action);
    }
}

void ListReminders::RunAction(int notice, const QString& action) {
    const auto shown = m_shown.find(notice);
    CQuondaDoc* doc = Document();
    CQuondaView* view = View();
    if (shown == m_shown.end() || doc == nullptr || view == nullptr) return;
    const std::vector<ReminderKey>& tasks = shown->second.tasks;
    if (action == QLatin1String(DesktopNotifier::kOpenAction)) {
        RaiseWindow();
        if (tasks.size() == 1 && !DialogOpen()) {
            // Shown even under filters that hid it; a task that has gone is said to have gone,
            // not passed over.
            const int slot = FindReminderTask(*doc, tasks.front());
            if (slot < 0 || !view->ShowTask(slot)) {
                AfxMessageBox(ProgramText::Tr(ProgramText::kReminderTaskGone),
                              MessageIcon::Information);
            }
        }
    } else if (action == QLatin1String(DesktopNotifier::kFinishAction)) {
        // The task may have moved, been finished or changed since: it is looked for anew.
        if (tasks.size() != 1) return;
        if (const int slot = FindReminderTask(*doc, tasks.front()); slot >= 0) {
            view->FinishTask(slot);
        }
        m_notifier->Close(notice);
    } else if (action == QLatin1String(DesktopNotifier::kSnoozeAction)) {
        const int64_t at = Now() + kSnoozeSeconds;
        for (const ReminderKey& task : tasks) {
            if (FindReminderTask(*doc, task) >= 0) m_memory.snoozes.push_back({task, at});
        }
        m_memoryChanged = true;
        KeepMemory();
        Replan();
    }
}

void ListReminders::RaiseWindow() {
    if (!m_frame) return;
    if (m_frame->isMinimized()) m_frame->showNormal();
    m_frame->raise();
    m_frame->activateWindow();
}

void ListReminders::BindCommands() {
    if (!m_frame || m_frame->GetMenu() == nullptr) return;
    CFrameMenu* menu = m_frame->GetMenu();
    menu->OnCommand(ID_REMINDERS, [this] { OnToggleReminders(); });
    menu->OnUpdateCommand(ID_REMINDERS, [this](CCmdUI& ui) { ui.checked = m_on; });
    menu->OnCommand(ID_REMINDER_TIME, [this] { OnReminderTime(); });
    menu->OnCommand(ID_AUTOSTART, [this] { OnToggleAutostart(); });
    menu->OnUpdateCommand(ID_AUTOSTART,
                          [](CCmdUI& ui) { ui.checked = LoginEntryActive(); });
    menu->UpdateCommandUI();
}

void ListReminders::OnToggleReminders() {
    // Turned on again: what came due while they were off is passed over up to now, as it is
    // across a restart, rather than told all at once.
    if (!m_on) Replan();
    m_on = !m_on;
    // Kept at once: a choice the user made must not wait for an orderly end.
    Settings::Write(m_settings, Settings::kRemindersOn, m_on ? 1 : 0);
    Start();
    Replan();
}

void ListReminders::OnReminderTime() {
    ReminderTimeDlg dlg(m_frame);
    dlg.m_minute = m_reminderSettings.dateOnlyMinute;
    if (dlg.DoModal() != IDOK) return;
    m_reminderSettings.dateOnlyMinute = dlg.m_minute;
    Settings::Write(m_settings, Settings::kRemindDateOnlyMinute, dlg.m_minute);
    Replan();
}

void ListReminders::OnToggleAutostart() {
    try {
        if (LoginEntryActive()) {
            RemoveLoginEntry();
        } else {
            WriteLoginEntry(QCoreApplication::applicationFilePath());
        }
    } catch (const CFileException& failure) {
        AfxMessageBox(FileErrorMessage(failure.m_cause, LoginEntryLocation()),
                      MessageIcon::Exclamation);
    }
}
