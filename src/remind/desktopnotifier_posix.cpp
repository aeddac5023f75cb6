/*
 * Speaks to the freedesktop notification service over D-Bus through asynchronous calls, whose
 * answers are handled on the event loop. Connect opens the bus, watches for the service coming and
 * going, subscribes to its signals and asks for its capabilities; a good answer makes the notifier
 * ready. Show sends a notification and files the id the service returns under the program's own
 * number, and Close and the signal handlers work from that map. When the service leaves, the map
 * and the capabilities go with it, and the next arrival starts the query again.
 */
#include "remind/busnotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QVariantMap>
#include <utility>

#include "programtext.h"
#include "remind/remindernotice.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// A service that reads markup in the body takes a task's "<" or "&" as markup otherwise.
QString BodyFor(const QString& body, bool markup) {
    // With markup, "a & b" is sent as "a &amp; b"; a service that reads plain text would show the
    // entity as typed, so it gets the text unchanged.
    return markup ? body.toHtmlEscaped() : body;
}

}  // namespace

DesktopNotifier* NewDesktopNotifier(QObject* parent) {
    return new BusNotifier([] { return QDBusConnection::sessionBus(); }, parent);
}

BusNotifier::BusNotifier(std::function<QDBusConnection()> openBus, QObject* parent)
    : DesktopNotifier(parent), m_openBus(std::move(openBus)) {}

void BusNotifier::Connect() {
    // Keeps a single query on its way at a time, and none once the capabilities are known.
    if (m_ready || m_asking) return;
    if (!m_bus) m_bus = m_openBus();
    if (!m_bus->isConnected()) {
        qCWarning(lcRemind) << "no session bus; no reminders:" << m_bus->lastError().message();
        emit Unavailable(m_bus->lastError().message());
        return;
    }
    // Watching starts before the query is sent, so a service that registers while the answer is
    // pending is noticed and sets m_askAgain.
    Watch();
    // The subscription is by the service's name and outlasts one service, so a Connect for the
    // next one skips it. A failure is only logged, since notifications can still be shown.
    if (!m_listening) {
        m_listening =
            m_bus->connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                           SLOT(OnActionInvoked(uint, QString))) &&
            m_bus->connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                           SLOT(OnClosed(uint, uint)));
        if (!m_listening) qCWarning(lcRemind) << "cannot listen to the notification service";
    }
    m_asking = true;
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                             QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* answer) {
                answer->deleteLater();
                // Cleared before anything else, because the Connect below returns at once while it
                // is set.
                m_asking = false;
                const QDBusPendingReply<QStringList> reply = *answer;
                if (reply.isError()) {
                    // Reads and clears the flag in one step, so an arrival leads to one new query
                    // and not an endless round. If the query fails and a service registers before
                    // that answer is handled, the newcomer is asked and Unavailable is not
                    // emitted.
                    if (std::exchange(m_askAgain, false)) {
                        Connect();
                        return;
                    }
                    qCWarning(lcRemind) << "no notification service yet; reminders once one comes:"
                                        << reply.error().name() << reply.error().message();
                    emit Unavailable(reply.error().message());
                    return;
                }
                m_askAgain = false;
                // Stored before Ready is emitted, since a slot run by that signal may call Show,
                // which reads them.
                m_capabilities = reply.value();
                m_ready = true;
                emit Ready();
            });
}

void BusNotifier::Watch() {
    if (m_watcher != nullptr) return;
    m_watcher = new QDBusServiceWatcher(
        kService, *m_bus,
        QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration,
        this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this,
            &BusNotifier::OnServiceCame);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            &BusNotifier::OnServiceLeft);
}

void BusNotifier::OnServiceCame() {
    qCDebug(lcRemind) << "a notification service came on the bus";
    if (m_asking) {
        m_askAgain = true;
        return;
    }
    if (!m_ready) Connect();
}

void BusNotifier::OnServiceLeft() {
    // What comes due from now on waits for the next service rather than going to none.
    qCWarning(lcRemind) << "the notification service left the bus";
    m_ready = false;
    m_capabilities.clear();
    // The ids belong to the service that left. Its successor may give out the same numbers, which
    // would then be taken for old reminders.
    m_notices.clear();
    emit Unavailable(QStringLiteral("the service left the bus"));
}

int BusNotifier::Show(const ReminderNotice& notice, bool withFinish) {
    const int ours = ++m_lastNotice;
    // Nothing is sent, yet the caller still gets a fresh number; the numbers start at 1.
    if (!m_ready) return ours;
    QStringList actions;
    if (OffersActions()) {
        // The list is flat, a key followed by its label, so it holds six strings with the finish
        // button and four without. The key is what ActionInvoked brings back.
        actions << QString::fromLatin1(kOpenAction) << ProgramText::Tr(ProgramText::kReminderOpen);
        if (withFinish) {
            actions << QString::fromLatin1(kFinishAction)
                    << ProgramText::Tr(ProgramText::kReminderFinish);
        }
        actions << QString::fromLatin1(kSnoozeAction)
                << ProgramText::Tr(ProgramText::kReminderSnooze);
    }
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("quonda"));
    hints.insert(QStringLiteral("category"), QStringLiteral("x-quonda.reminder"));
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Order and types follow the Notify call: program name, id to replace (0 for a new
    // notification), icon, summary, body, actions, hints and timeout, where -1 leaves the time to
    // the service. The integer types are spelled out because D-Bus arguments are typed.
    call << QStringLiteral("Quonda") << uint(0) << QStringLiteral("quonda") << notice.summary
         << BodyFor(notice.body, m_capabilities.contains(QStringLiteral("body-markup"))) << actions
         << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call), this);
    // The number is captured by value, as m_lastNotice may have moved on when the answer comes.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, ours](QDBusPendingCallWatcher* answer) {
                answer->deleteLater();
                const QDBusPendingReply<uint> reply = *answer;
                if (reply.isError()) {
                    qCWarning(lcRemind) << "a reminder was not shown:" << reply.error().message();
                    return;
                }
                qCDebug(lcRemind) << "notification" << reply.value() << "shown as" << ours;
                m_notices[reply.value()] = ours;
            });
    return ours;
}

void BusNotifier::Close(int notice) {
    // The map is keyed for the signals, which carry the service's id, so the way back is a search.
    // The entry stays until NotificationClosed arrives and OnClosed erases it.
    for (const auto& [id, ours] : m_notices) {
        if (ours != notice) continue;
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                           QStringLiteral("CloseNotification"));
        call << id;
        // Nothing to wait for: a notification already gone is no failure.
        m_bus->asyncCall(call);
        return;
    }
}

void BusNotifier::OnActionInvoked(uint id, const QString& action) {
    const auto notice = m_notices.find(id);
    qCDebug(lcRemind) << "action" << action << "on notification" << id
                      << (notice != m_notices.end() ? "of ours" : "of another program");
    // Another program's notification: the service tells every listener.
    if (notice == m_notices.end()) return;
    emit Action(notice->second, action);
}

void BusNotifier::OnClosed(uint id, uint) {
    // Erasing an unknown id does nothing, so closings of other programs' notifications need no
    // check.
    m_notices.erase(id);
}
