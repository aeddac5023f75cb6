// DesktopNotifier: how the reminders reach the user, whatever the system: what the notifier
// offers, a notification shown with its buttons, and which button the user pressed. Nothing
// waits: every answer comes later on the event loop, so a slow or missing service never holds
// up the window. Linux speaks to the desktop's notification service (busnotifier.h), Windows
// shows the notification from an icon in the tray (desktopnotifier_win.cpp).
#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcRemind)

struct ReminderNotice;

class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    // The names of the buttons as Action reports them.
    static constexpr char kOpenAction[] = "default";
    static constexpr char kFinishAction[] = "finish";
    static constexpr char kSnoozeAction[] = "snooze";

    using QObject::QObject;

    // Looks for what shows notifications; Ready or Unavailable follows. Asked again after
    // Unavailable, it looks again.
    virtual void Connect() = 0;
    virtual bool IsReady() const = 0;
    virtual bool OffersActions() const = 0;

    // Shows notice and returns the number the program knows it by (Action carries it back);
    // 終了 is offered when withFinish is set and the notifier has buttons at all.
    virtual int Show(const ReminderNotice& notice, bool withFinish) = 0;

    // Takes notification notice off the screen (its task was finished, say).
    virtual void Close(int notice) = 0;

signals:
    void Ready();
    void Unavailable(const QString& why);
    void Action(int notice, const QString& action);
};

// The system's own notifier, made on first use of Connect.
DesktopNotifier* NewDesktopNotifier(QObject* parent = nullptr);
