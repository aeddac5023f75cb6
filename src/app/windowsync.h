// WindowSync: what the program asks of the open list's sync. ListSync is the sync itself; it
// lives with the network, iCalendar and the password store in a module of its own, which
// SyncStarter loads only once a list is linked or its sync settings are asked for.
#pragma once

#include <functional>

class WindowSync {
public:
    virtual ~WindowSync() = default;

    // Looks at the list as it is now (another file after New, Open, Save As).
    virtual void Look() = 0;
    // As Look, at once: for a caller that runs after the open already.
    virtual void LookNow() = 0;
    // ファイル > 同期の設定…, on the list open now.
    virtual void OnSyncSettings() = 0;
    // The program is closing: when the list has changes the server has not had, syncs them and
    // calls close afterwards (after the close wait at the latest); false when there is nothing
    // to wait for. A second close while waiting: CloseNow.
    virtual bool SyncBeforeClose(std::function<void()> close) = 0;
    virtual bool IsClosing() const = 0;
    virtual void CloseNow() = 0;
    // Drops a sync under way, which the next one finishes; the list is about to go.
    virtual void Abandon() = 0;
};
