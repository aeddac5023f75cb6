// DesktopNotifier: the desktop's notification service (org.freedesktop.Notifications on the
// session bus) as the reminders use it: what it offers, a notification shown with its buttons,
// and which button the user pressed. Nothing waits on the bus: every call is answered later on
// the event loop, so a slow or missing service never holds up the window.
#pragma once

#include <QDBusConnection>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcRemind)

struct ReminderNotice;
class QDBusServiceWatcher;

class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    // The names of the buttons as the service reports them back.
    static constexpr char kOpenAction[] = "default";
    static constexpr char kFinishAction[] = "finish";
    static constexpr char kSnoozeAction[] = "snooze";

    // openBus gives the bus the service is on; it is called by the first Connect, so that
    // making the notifier costs nothing.
    explicit DesktopNotifier(std::function<QDBusConnection()> openBus, QObject* parent = nullptr);

    // Asks the service what it offers; Ready or Unavailable follows. Asked again after
    // Unavailable, it asks again. From then on it watches the bus: a service that comes later
    // (started after the program, or again after it ended) is asked at once, and Ready
    // follows; one that leaves makes the notifier not ready, until another comes.
    void Connect();
    bool IsReady() const { return m_ready; }
    bool OffersActions() const { return m_capabilities.contains(QStringLiteral("actions")); }

    // Shows notice and returns the number the program knows it by (Action carries it back);
    // 終了 is offered when withFinish is set and the service has buttons at all.
    int Show(const ReminderNotice& notice, bool withFinish);

    // Takes notification notice off the screen (its task was finished, say).
    void Close(int notice);

signals:
    void Ready();
    void Unavailable(const QString& why);
    void Action(int notice, const QString& action);

private slots:
    void OnActionInvoked(uint id, const QString& action);
    void OnClosed(uint id, uint reason);

private:
    void Watch();
    void OnServiceCame();
    void OnServiceLeft();

    std::function<QDBusConnection()> m_openBus;
    std::optional<QDBusConnection> m_bus;
    bool m_ready = false;
    bool m_asking = false;
    bool m_listening = false;
    // A service came while it was being asked, whose answer may be the failure from before.
    bool m_askAgain = false;
    QDBusServiceWatcher* m_watcher = nullptr;
    QStringList m_capabilities;
    int m_lastNotice = 0;
    std::map<uint, int> m_notices;  // the service's id -> ours
};
