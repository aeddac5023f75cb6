// SyncStarter: the open list's sync as the program holds it until it is needed. The sync's
// machinery (the network, iCalendar, the password store and the libraries under them) is loaded
// only when the open list is linked or its sync settings are asked for, so that a list without
// a server starts as fast as before sync existed. Until then this follows which file is open,
// offers ファイル > 同期の設定… for a list that has one and keeps 今すぐ同期 off; from then on
// the loaded sync does everything, for every list the window opens.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "app/windowsync.h"

class CMainFrame;
class CSettingsStore;

class SyncStarter : public QObject, public WindowSync {
public:
    // Makes the real sync; null when it cannot (why tells the log).
    using Maker =
        std::function<std::unique_ptr<WindowSync>(CMainFrame&, CSettingsStore&, QString* why)>;

    // frame and settings must outlive this object, or the frame go first.
    SyncStarter(CMainFrame& frame, CSettingsStore& settings, Maker make);
    ~SyncStarter() override;

    // The real sync, once loaded; null before.
    WindowSync* Loaded() const { return m_sync.get(); }

    void Look() override;
    void LookNow() override;
    void OnSyncSettings() override;
    bool SyncBeforeClose(std::function<void()> close) override;
    bool IsClosing() const override;
    void CloseNow() override;
    void Abandon() override;

private:
    QString CurrentPath() const;
    bool Load();
    void UpdateCommands();

    QPointer<CMainFrame> m_frame;
    CSettingsStore& m_settings;
    Maker m_make;
    std::unique_ptr<WindowSync> m_sync;
    QString m_path;
    bool m_lookPosted = false;
};
