// ListSync: keeps the open list in step with the task collection it is linked to, from the
// main window: a sync when the list is opened, a few seconds after each change reaches its
// file, every few minutes, on ファイル > 今すぐ同期 and once more before the program closes.
// Everything runs on the event loop. A sync waits while a dialog works on the tasks; what it
// brings reaches the file through the document's own save and the board at once. The caption
// tells how the last sync went; a failure is told once for each kind, not at every retry.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/windowsync.h"
#include "sync/passwordstore.h"
#include "sync/synclink.h"

class CMainFrame;
class CQuondaDoc;
class CSettingsStore;
class QTimer;
class SyncEngine;
struct SyncReport;

class ListSync : public QObject, public WindowSync {
    Q_OBJECT
public:
    // Follows the document of frame's view; reads its intervals from settings once a list is
    // linked. Both must outlive this object or be deleted first (the frame may go any time).
    ListSync(CMainFrame& frame, CSettingsStore& settings, QObject* parent = nullptr);
    ~ListSync() override;

    // Looks at the list as it is now: another file (New, Open, Save As) is looked up anew, its
    // link and commands with it. Runs on the event loop, once for many calls.
    void Look() override;
    void LookNow() override;

    // Menu commands: ファイル > 同期の設定… and ファイル > 今すぐ同期.
    void OnSyncSettings() override;
    void OnSyncNow();

    // The timers' handlers, which tests call rather than wait for: a change has settled, the
    // periodic sync, a dialog may have closed, the wait before closing is over.
    void OnChangeSettled();
    void OnPeriodicSync();
    void OnDialogCheck();
    void OnCloseWaitOver();

    // The program is closing: when this list has changes the server has not had, syncs them and
    // then calls close, after the close wait at the latest; false when there is nothing to wait
    // for (the caller closes at once). A second close while waiting: CloseNow.
    bool SyncBeforeClose(std::function<void()> close) override;
    bool IsClosing() const override { return static_cast<bool>(m_close); }
    void CloseNow() override;
    // Drops a sync under way, which the next one finishes; the list is about to go.
    void Abandon() override;

    bool IsLinked() const { return m_link.has_value(); }
    bool IsRunning() const;
    // A sync has its answers and waits for a dialog to close before it touches the tasks.
    bool IsWaitingForDialog() const { return static_cast<bool>(m_whenFree); }
    // What the caption shows after the list's name; empty when not linked or not synced yet.
    const QString& Note() const { return m_note; }

private:
    enum class Why { Opened, Changed, Periodic, Manual, Closing };

    CQuondaDoc* Document() const;
    QString CurrentPath() const;
    bool DialogOpen() const;
    void OnFileVersion();
    void TakeList();
    void ReadIntervals();
    void Request(Why why);
    void Start();
    void Run(const QString& password);
    void Finished(const SyncReport& report);
    // Tells the user text, unless a failure of this kind was told since the last good sync;
    // always when asked is set (今すぐ同期). Waits while a dialog is open.
    void Tell(int kind, const QString& text, bool asked);
    void ShowToldMessages();
    void SetNote(const QString& note);
    void UpdateCommands();
    void StorePassword(const QString& key, const QString& password);

    QPointer<CMainFrame> m_frame;
    CSettingsStore& m_settings;
    PasswordStore m_passwords;
    std::map<QString, QString> m_heldPasswords;  // typed or read this run; memory only

    QString m_path;  // the list the link below is for
    std::optional<SyncLink> m_link;
    bool m_lookPosted = false;
    bool m_versionChanged = false;
    bool m_applying = false;

    QTimer* m_changeTimer;
    QTimer* m_periodicTimer;
    QTimer* m_dialogTimer;
    QTimer* m_closeTimer;
    bool m_intervalsRead = false;
    int m_closeWaitMs = 0;

    std::unique_ptr<SyncEngine> m_engine;
    int m_generation = 0;  // answers of an abandoned sync are ignored
    bool m_fetchingPassword = false;
    bool m_withoutPassword = false;    // the sync running asks the server with none
    bool m_again = false;              // another sync was asked for while one ran
    bool m_askedAgain = false;         // ... by 今すぐ同期
    bool m_asked = false;              // the sync under way was asked for by 今すぐ同期
    bool m_changed = false;            // a change the server has not had
    bool m_changedAtStart = false;     // ... taken by the sync under way
    std::function<void()> m_whenFree;  // the sync waiting for a dialog to close

    std::set<int> m_toldKinds;
    std::set<QString> m_toldRefused;  // tasks the server refused, told once unless asked
    std::vector<QString> m_toTell;
    QString m_note;
    std::function<void()> m_close;
};
