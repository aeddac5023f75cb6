// BusNotifier: the desktop's notification service (org.freedesktop.Notifications on the
// session bus) as the reminders use it; its buttons and clicks come back as signals. Once asked,
// it watches the bus: a service that comes later (started after the program, or again after it
// ended) is asked at once, and Ready follows; one that leaves makes the notifier not ready,
// until another comes.
#pragma once

#include <QDBusConnection>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

#include "remind/desktopnotifier.h"

class QDBusServiceWatcher;

class BusNotifier : public DesktopNotifier {
    Q_OBJECT
public:
    // openBus gives the bus the service is on; it is called by the first Connect, so that
    // making the notifier costs nothing.
    explicit BusNotifier(std::function<QDBusConnection()> openBus, QObject* parent = nullptr);

    void Connect() override;
    bool IsReady() const override { return m_ready; }
    bool OffersActions() const override {
        return m_capabilities.contains(QStringLiteral("actions"));
    }
    int Show(const ReminderNotice& notice, bool withFinish) override;
    void Close(int notice) override;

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
