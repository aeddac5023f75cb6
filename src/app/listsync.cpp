/*
 * Syncs the open list with the server collection it is linked to: on opening, after changes, at
 * intervals, on command and before closing. Triggers go through Request, which starts one sync at
 * a time or notes that another is wanted. Start finds the password, Run hands the document to the
 * engine, and Finished reports the outcome and starts the sync that was noted. Run and Abandon
 * raise m_generation, so that an answer meant for an earlier sync is dropped. Messages are queued
 * and shown from the event loop, when no dialog is open.
 */
#include "app/listsync.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <optional>

#include "app/mainfrm.h"
#include "board/quondaview.h"
#include "dialogs/syncmessages.h"
#include "dialogs/syncsettingsdlg.h"
#include "framework/ctime.h"
#include "framework/menu.h"
#include "framework/messagebox.h"
#include "programtext.h"
#include "resource.h"
#include "settingstable.h"
#include "store/quondadoc.h"
#include "sync/daverrortext.h"
#include "sync/documentlist.h"
#include "sync/syncconnection.h"
#include "sync/syncengine.h"
#include "sync/syncstate.h"

namespace {

namespace Settings = ProgramSettings;

// How often a sync that waits for a dialog looks again.
constexpr int kDialogCheckMs = 500;

// Failures that are not the server's, told once each like the server's kinds.
constexpr int kStateNotSaved = 100;
// These numbers share the set m_toldKinds with the kinds of DavError, so they must stay apart from
// those values.
constexpr int kCaFileUnusable = 101;
constexpr int kLeftForRoom = 102;
constexpr int kPasswordNotStored = 103;
constexpr int kRefusedTask = 104;

QTimer* NewTimer(QObject* parent, bool singleShot, void (ListSync::*handler)(), ListSync* sync) {
    auto* timer = new QTimer(parent);
    timer->setSingleShot(singleShot);
    QObject::connect(timer, &QTimer::timeout, sync, handler);
    return timer;
}

}  // namespace

ListSync::ListSync(CMainFrame& frame, CSettingsStore& settings, QObject* parent)
    : QObject(parent),
      m_frame(&frame),
      m_settings(settings),
      m_changeTimer(NewTimer(this, true, &ListSync::OnChangeSettled, this)),
      m_periodicTimer(NewTimer(this, false, &ListSync::OnPeriodicSync, this)),
      m_dialogTimer(NewTimer(this, true, &ListSync::OnDialogCheck, this)),
      m_closeTimer(NewTimer(this, true, &ListSync::OnCloseWaitOver, this)) {
    m_dialogTimer->setInterval(kDialogCheckMs);
    // The document lives as long as the frame's view; this object may go before either.
    if (CQuondaDoc* doc = Document()) {
        doc->SetFileVersionHandler([sync = QPointer<ListSync>(this)] {
            if (sync) sync->OnFileVersion();
        });
    }
    // Acts only when the path differs from the one taken, so that ordinary title updates,
    // including those for the sync's own note, do not post a look each time.
    frame.SetTitleHandler([sync = QPointer<ListSync>(this)] {
        if (sync && sync->CurrentPath() != sync->m_path) sync->Look();
    });
    UpdateCommands();
}

ListSync::~ListSync() {
    Abandon();
    if (m_frame) m_frame->SetTitleHandler(nullptr);
}

CQuondaDoc* ListSync::Document() const {
    if (!m_frame || m_frame->IsDestroyed()) return nullptr;
    return static_cast<CQuondaDoc*>(m_frame->GetActiveDocument());
}

QString ListSync::CurrentPath() const {
    const CQuondaDoc* doc = Document();
    return doc != nullptr ? doc->GetPathName() : QString();
}

bool ListSync::DialogOpen() const {
    return QApplication::activeModalWidget() != nullptr;
}

bool ListSync::IsRunning() const {
    // Waiting for the password store counts as running; otherwise a second request could start a
    // sync beside the one about to begin.
    return m_engine != nullptr || m_fetchingPassword;
}

void ListSync::OnFileVersion() {
    // The sync's own save brings nothing new to send.
    if (m_applying) return;
    m_versionChanged = true;
    Look();
}

void ListSync::Look() {
    if (m_lookPosted) return;
    m_lookPosted = true;
    // The path is given after the file has been read: look once the open is over.
    QTimer::singleShot(0, this, [this] {
        m_lookPosted = false;
        // A change of list goes before a change of content: TakeList clears m_versionChanged and
        // asks for a sync of the new list anyway.
        if (CurrentPath() != m_path || !Document()) {
            TakeList();
            return;
        }
        // The exchange comes first in the test, so the flag is cleared even for a list without a
        // link.
        if (!std::exchange(m_versionChanged, false) || !m_link) return;
        m_changed = true;
        // Each change starts the wait afresh. With a wait of 5 seconds, changes at 0 and 3 seconds
        // lead to one sync at 8.
        m_changeTimer->start();
    });
}

// Takes a changed list at once instead of through the event loop; a change of content is left to
// Look.
void ListSync::LookNow() {
    if (CurrentPath() != m_path || !Document()) TakeList();
}

void ListSync::TakeList() {
    // Has to come before m_changed is cleared, because Abandon puts the old list's unsent changes
    // back into it and they must not count for the new one.
    Abandon();
    m_path = CurrentPath();
    m_versionChanged = false;
    m_changed = false;
    m_again = m_askedAgain = false;
    m_toldKinds.clear();
    m_toldRefused.clear();
    m_changeTimer->stop();
    m_link = m_path.isEmpty() ? std::nullopt : LoadSyncLink(m_path);
    SetNote(QString());
    UpdateCommands();
    if (!m_link) {
        m_periodicTimer->stop();
        return;
    }
    // Needed before the timer starts: a QTimer whose interval was never set fires on every pass of
    // the event loop.
    ReadIntervals();
    m_periodicTimer->start();
    Request(Why::Opened);
}

void ListSync::ReadIntervals() {
    // The settings are read once for the life of this object, and not before a linked list needs
    // them.
    if (m_intervalsRead) return;
    m_intervalsRead = true;
    // A second at least: a zero would sync without pause.
    const auto ms = [this](const Settings::IntSetting& setting) {
        // From seconds to milliseconds: 30 gives 30000, while 0 or less gives 1000.
        return std::max(1, Settings::Read(m_settings, setting)) * 1000;
    };
    m_changeTimer->setInterval(ms(Settings::kSyncAfterChange));
    m_periodicTimer->setInterval(ms(Settings::kSyncEvery));
    m_closeWaitMs = ms(Settings::kSyncCloseWait);
}

// Must be called after every change of m_path or m_link, since these decide which handlers the
// menu gets.
void ListSync::UpdateCommands() {
    if (!m_frame || m_frame->GetMenu() == nullptr) return;
    CFrameMenu* menu = m_frame->GetMenu();
    // A link belongs to a file: an untitled list has nothing to link.
    menu->OnCommand(
        ID_SYNC_SETTINGS, m_path.isEmpty() ? CFrameMenu::Handler() : [this] { OnSyncSettings(); });
    menu->OnCommand(ID_SYNC_NOW,
                    m_link ? CFrameMenu::Handler([this] { OnSyncNow(); }) : CFrameMenu::Handler());
    menu->UpdateCommandUI();
}

void ListSync::SetNote(const QString& note) {
    m_note = note;
    if (m_frame) m_frame->SetCaptionNote(note);
}

void ListSync::OnSyncNow() {
    Request(Why::Manual);
}

void ListSync::OnChangeSettled() {
    Request(Why::Changed);
}

void ListSync::OnPeriodicSync() {
    Request(Why::Periodic);
}

void ListSync::Request(Why why) {
    // A path that differs means TakeList has yet to run; a sync now would send the new document to
    // the old list's collection.
    if (!m_link || Document() == nullptr || CurrentPath() != m_path) return;
    // Requests that come too early fold into one later run, which counts as manual if one of them
    // was. Finished picks it up after a running sync; with a dialog alone in the way, the dialog
    // timer does.
    if (IsRunning() || DialogOpen()) {
        m_again = true;
        m_askedAgain = m_askedAgain || why == Why::Manual;
        if (!IsRunning()) m_dialogTimer->start();
        return;
    }
    m_asked = why == Why::Manual;
    // This sync takes every change so far with it.
    m_changeTimer->stop();
    // Set aside rather than forgotten: a failure or an Abandon puts the changes back into
    // m_changed, where SyncBeforeClose looks for them.
    m_changedAtStart = std::exchange(m_changed, false);
    if (m_asked || IsClosing()) SetNote(ProgramText::Tr(ProgramText::kSyncingNote));
    Start();
}

namespace {

// A password given to the program's environment, as quonda-cli takes it; none when unset.
std::optional<QString> EnvironmentPassword() {
    if (!qEnvironmentVariableIsSet("QUONDA_SYNC_PASSWORD")) return std::nullopt;
    return qEnvironmentVariable("QUONDA_SYNC_PASSWORD");
}

}  // namespace

// Tries the cheapest source first: the environment, then no password for a link without a user,
// then one held from earlier in this run, and last the password store, which answers through a
// callback.
void ListSync::Start() {
    if (const std::optional<QString> given = EnvironmentPassword()) {
        Run(*given);
        return;
    }
    if (m_link->user.isEmpty()) {
        Run(QString());
        return;
    }
    const QString key = PasswordKeyOf(*m_link);
    if (auto held = m_heldPasswords.find(key); held != m_heldPasswords.end()) {
        Run(held->second);
        return;
    }
    m_fetchingPassword = true;
    // An Abandon while the store is being read raises the number, and the password is then not
    // used for a list or link that has been replaced.
    const int generation = m_generation;
    m_passwords.Read(key, [this, generation, key](const PasswordStore::Answer& answer) {
        m_fetchingPassword = false;
        if (generation != m_generation) return;
        // None kept: the server says whether it wants one.
        if (answer.outcome == PasswordStore::Outcome::Done) m_heldPasswords[key] = answer.password;
        Run(answer.password);
    });
}

void ListSync::Run(const QString& password) {
    CQuondaDoc* doc = Document();
    if (doc == nullptr) return;
    DavSettings settings;
    m_withoutPassword = password.isEmpty();
    QString why;
    // No engine exists yet at this point, but Finished must still run: it sets the note, lets a
    // waiting close go ahead and starts a waiting request.
    if (!SettingsOfLink(*m_link, password, &settings, &why)) {
        SyncReport failed;
        failed.error.kind = DavError::CertificateRefused;
        Tell(kCaFileUnusable,
             ProgramText::Tr(ProgramText::kSyncCaFile)
                 .arg(QDir::toNativeSeparators(m_link->caFile), why),
             m_asked);
        Finished(failed);
        return;
    }
    if (IsClosing()) settings.timeoutMs = m_closeWaitMs;

    SyncedList list = SyncedListOf(*doc);
    // Wraps the document's own save. m_applying is up for exactly that call, so that OnFileVersion
    // does not take the result for a change by the user and ask for yet another sync.
    list.apply = [this, save = std::move(list.apply)](const std::vector<Task>& table) {
        m_applying = true;
        const bool saved = save(table);
        m_applying = false;
        if (m_frame) {
            // Another table now, as after a read from the file: the board's undo steps no
            // longer fit it.
            if (auto* board = qobject_cast<CQuondaView*>(m_frame->GetActiveView()))
                board->OnUpdate();
        }
        return saved;
    };
    // Not under the item editor or any other dialog: it may be working on these very tasks.
    list.whenFree = [this](std::function<void()> go) {
        // With a dialog open the step is parked in m_whenFree for OnDialogCheck to run. Finished
        // and Abandon empty it, as it belongs to the engine they delete.
        if (!DialogOpen()) {
            go();
            return;
        }
        m_whenFree = std::move(go);
        m_dialogTimer->start();
    };
    m_engine = std::make_unique<SyncEngine>(std::move(list), SyncStatePath(m_path),
                                            m_link->collection, settings);
    // Compared when the posted report arrives: if this sync is number 7 and an Abandon has made it
    // 8, the report is dropped and cannot end a newer sync.
    const int generation = ++m_generation;
    m_engine->Run([this, generation](const SyncReport& report) {
        // Out of the engine's own call before it goes.
        QTimer::singleShot(0, this, [this, generation, report] {
            if (generation == m_generation) Finished(report);
        });
    });
}

void ListSync::Finished(const SyncReport& report) {
    // Goes first so that IsRunning is false further down; Request would otherwise just note the
    // waiting sync again.
    m_engine.reset();
    m_whenFree = nullptr;
    const bool asked = std::exchange(m_asked, false);
    for (const RefusedTask& task : report.refused) {
        const QString text = RefusedTaskText(task, m_link->collection,
                                             {ProgramText::Tr(ProgramText::kSyncTaskNotGiven),
                                              ProgramText::Tr(ProgramText::kSyncTaskNotTaken),
                                              ProgramText::Tr(ProgramText::kSyncTaskLeftAsThere)});
        // Told once per text, as m_toldRefused decides, or again after a manual sync. The true
        // gets it past the test by kind in Tell, which would let only the first refused task
        // through.
        if (m_toldRefused.insert(text).second || asked) Tell(kRefusedTask, text, true);
    }
    if (report.ok()) {
        // After a success each kind of failure may be told again. Refused tasks stay told until
        // the list or the link changes.
        m_toldKinds.clear();
        const LocalTimeFields t = CTime::GetCurrentTime().GetLocalFields();
        SetNote(ProgramText::Tr(ProgramText::kSyncedAt)
                    .arg(QString::asprintf("%02d:%02d", t.hour, t.minute)));
        if (report.leftForRoom > 0)
            Tell(kLeftForRoom,
                 ProgramText::Tr(ProgramText::kSyncLeftForRoom).arg(report.leftForRoom), asked);
    } else {
        m_changed = m_changed || m_changedAtStart;
        SetNote(ProgramText::Tr(ProgramText::kSyncFailedNote));
        // A failed save has told why itself.
        if (report.error.kind == DavError::LoginRefused && m_withoutPassword) {
            // Not a wrong password: there was none to send.
            Tell(report.error.kind,
                 ProgramText::Tr(ProgramText::kSyncNoPassword)
                     .arg(CalDavClient::ServerOf(m_link->collection)),
                 asked);
        } else if (!report.error.ok()) {
            Tell(report.error.kind, SyncErrorText(report.error, m_link->collection), asked);
        } else if (!report.stateError.isEmpty()) {
            Tell(kStateNotSaved,
                 ProgramText::Tr(ProgramText::kSyncStateNotSaved).arg(report.stateError), asked);
        }
    }
    // A close goes ahead whether the sync succeeded or failed, and a waiting request is not
    // started any more.
    if (IsClosing()) {
        CloseNow();
        return;
    }
    // Cleared before the call, because Request sets it again if a dialog is open.
    if (std::exchange(m_again, false)) {
        const bool askedAgain = std::exchange(m_askedAgain, false);
        Request(askedAgain ? Why::Manual : Why::Changed);
    }
}

// Looks again every 500 ms until no modal dialog is left, then serves a parked step of the engine,
// or else the queued messages and a waiting request.
void ListSync::OnDialogCheck() {
    if (DialogOpen()) {
        m_dialogTimer->start();
        return;
    }
    if (m_whenFree) {
        // Emptied before the call, since the step may park another one in its place.
        std::exchange(m_whenFree, nullptr)();
        return;
    }
    ShowToldMessages();
    // Tested after the messages, as a sync may have started while they were on the screen.
    if (!IsRunning() && std::exchange(m_again, false)) {
        const bool asked = std::exchange(m_askedAgain, false);
        Request(asked ? Why::Manual : Why::Changed);
    }
}

// Queues a text. Three periodic failures of one kind queue one message, but a manual sync that
// fails the same way queues another. What was asked for is recorded too, so the next periodic
// failure stays quiet.
void ListSync::Tell(int kind, const QString& text, bool asked) {
    if (IsClosing()) return;
    if (!asked && !m_toldKinds.insert(kind).second) return;
    m_toldKinds.insert(kind);
    m_toTell.push_back(text);
    // Never from inside a sync's own call, nor over a dialog.
    QTimer::singleShot(0, this, [this] { ShowToldMessages(); });
}

void ListSync::ShowToldMessages() {
    if (m_toTell.empty()) return;
    if (DialogOpen()) {
        m_dialogTimer->start();
        return;
    }
    // The queue is taken whole, so a text added while a box is open goes into a new queue and does
    // not disturb the loop.
    const std::vector<QString> texts = std::exchange(m_toTell, {});
    for (const QString& text : texts) AfxMessageBox(text, MessageIcon::Exclamation);
}

// True means the close has been taken over: the caller must not close, and the function passed in
// is called when the sync ends or the wait is over, whichever comes first. False means there is
// nothing to send, and the function is not kept.
bool ListSync::SyncBeforeClose(std::function<void()> close) {
    if (!m_link || Document() == nullptr) return false;
    if (!m_changed && !m_changeTimer->isActive() && !IsRunning()) return false;
    // Set before Request, which can run through to Finished within the same call, for instance on
    // an unusable certificate file; Finished needs it to carry out the close.
    m_close = std::move(close);
    m_closeTimer->start(m_closeWaitMs);
    if (!IsRunning()) {
        Request(Why::Closing);
    } else {
        SetNote(ProgramText::Tr(ProgramText::kSyncingNote));
    }
    return true;
}

void ListSync::OnCloseWaitOver() {
    CloseNow();
}

void ListSync::CloseNow() {
    if (!m_close) return;
    m_closeTimer->stop();
    Abandon();
    // Emptied before it is called, so that the end of the sync and the end of the wait cannot both
    // close.
    std::exchange(m_close, nullptr)();
}

// Drops the sync under way, if there is one. Raising the number turns away answers still to come,
// and the changes that sync had taken count as unsent again.
void ListSync::Abandon() {
    ++m_generation;
    m_engine.reset();
    m_whenFree = nullptr;
    m_fetchingPassword = false;
    m_changed = m_changed || m_changedAtStart;
    m_changedAtStart = false;
}

void ListSync::OnSyncSettings() {
    if (m_path.isEmpty() || Document() == nullptr) return;
    SyncSettingsDlg dlg(m_frame, m_path);
    dlg.m_link = m_link;
    if (m_link) {
        auto held = m_heldPasswords.find(PasswordKeyOf(*m_link));
        if (held != m_heldPasswords.end()) dlg.m_password = held->second;
    }
    // A password held in this run goes before the one from the environment, the reverse of the
    // order in Start.
    if (dlg.m_password.isEmpty()) dlg.m_password = EnvironmentPassword().value_or(QString());
    const int result = dlg.DoModal();
    if (result == SyncSettingsDlg::IDUNLINK) {
        // The sync goes before the link it works with. A change timer still running does no harm,
        // as Request returns without a link.
        Abandon();
        UnlinkList(m_path);
        m_link.reset();
        m_periodicTimer->stop();
        SetNote(QString());
        UpdateCommands();
        return;
    }
    if (result != IDOK || !dlg.m_link) return;
    // Saved before anything is dropped, so that a failed save leaves the old link and its running
    // sync as they were.
    if (!SaveSyncLink(m_path, *dlg.m_link)) {
        AfxMessageBox(
            ProgramText::Tr(ProgramText::kSyncLinkNotSaved).arg(QDir::toNativeSeparators(m_path)),
            MessageIcon::Exclamation);
        return;
    }
    Abandon();
    m_link = dlg.m_link;
    m_toldKinds.clear();
    m_toldRefused.clear();
    // Comes before Request, so that Start finds the new password among the held ones instead of
    // asking the store while it is being written.
    if (!dlg.m_password.isEmpty()) StorePassword(PasswordKeyOf(*m_link), dlg.m_password);
    UpdateCommands();
    ReadIntervals();
    m_periodicTimer->start();
    Request(Why::Manual);
}

void ListSync::StorePassword(const QString& key, const QString& password) {
    // Held first, so that syncs in this run have the password even when the store fails to keep
    // it. That failure is told once, as something not asked for.
    m_heldPasswords[key] = password;
    m_passwords.Write(
        key, password, [sync = QPointer<ListSync>(this)](const PasswordStore::Answer& answer) {
            if (!sync || answer.outcome == PasswordStore::Outcome::Done) return;
            // The store's own reason is in English: the user hears ours.
            sync->Tell(kPasswordNotStored,
                       ProgramText::Tr(answer.outcome == PasswordStore::Outcome::NoStore
                                           ? ProgramText::kSyncNoPasswordStore
                                           : ProgramText::kSyncPasswordNotStored),
                       false);
        });
}
