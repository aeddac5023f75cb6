/*
 * Runs the notification service as a child process and drives it from the test. start() must
 * succeed first: it reads the bus address and home directory from the child's output, and the
 * other calls depend on them. Queries and commands go through dunstctl, while menu choices pass
 * through files in the home directory.
 */
#include "support/notification_service.h"

#include <QDBusError>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

namespace {

const QString kBusName = QStringLiteral("quonda-test-notifications");

}  // namespace

NotificationService::NotificationService() = default;

NotificationService::~NotificationService() {
    // Closing the child's input is the request to end; it is killed only if still running after
    // ten seconds.
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) m_process.kill();
    m_process.waitForFinished(5000);
    // Qt keeps connections by name, so this one must go before a later object can connect under
    // the same name to a new address.
    QDBusConnection::disconnectFromBus(kBusName);
}

bool NotificationService::start() {
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(QUONDA_NOTIFICATION_SERVICE), {});
    const QDeadlineTimer deadline(30000);
    QByteArray out;
    while (!out.contains("ready\n")) {
        // One 30-second deadline covers all reads, since the output may arrive in pieces. The wait
        // also fails early if the child exits.
        if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            m_error =
                QStringLiteral("the notification service did not start: ") + QString::fromUtf8(out);
            return false;
        }
        out += m_process.readAllStandardOutput();
    }
    for (const QByteArray& line : out.split('\n')) {
        if (line.startsWith("address=")) m_address = QString::fromUtf8(line.mid(8));
        if (line.startsWith("home=")) m_home = QString::fromUtf8(line.mid(5));
    }
    if (!bus().isConnected()) {
        m_error = QStringLiteral("cannot reach its bus: ") + bus().lastError().message();
        return false;
    }
    return true;
}

QDBusConnection NotificationService::bus() const {
    return QDBusConnection::connectToBus(m_address, kBusName);
}

QByteArray NotificationService::dunstctl(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points dunstctl at the private bus instead of the session bus of whoever runs the tests.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("dunstctl"), arguments);
    process.waitForFinished(20000);
    return process.readAllStandardOutput();
}

int NotificationService::displayed() {
    return dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}).trimmed().toInt();
}

QJsonArray NotificationService::history() {
    const QJsonDocument json = QJsonDocument::fromJson(dunstctl({QStringLiteral("history")}));
    // {"type": "aa{sv}", "data": [[ {...}, ... ]]}, each field as {"type": ..., "data": ...}
    QJsonArray plain;
    // The entries are in the first inner array of data. A field {"summary": {"type": "s", "data":
    // "Hi"}} becomes {"summary": "Hi"}; output that is not JSON gives an empty array.
    for (const QJsonValue entry :
         json.object().value(QStringLiteral("data")).toArray().at(0).toArray()) {
        QJsonObject fields;
        const QJsonObject object = entry.toObject();
        for (auto field = object.begin(); field != object.end(); ++field) {
            fields.insert(field.key(), field.value().toObject().value(QStringLiteral("data")));
        }
        plain.append(fields);
    }
    return plain;
}

void NotificationService::closeAll() {
    dunstctl({QStringLiteral("close-all")});
}

bool NotificationService::choose(const QString& choice) {
    QFile file(m_home + QStringLiteral("/choice"));
    if (!file.open(QIODevice::WriteOnly) || file.write(choice.toUtf8()) < 0) return false;
    // Closing flushes the choice to disk before the menu is opened. The true returned below does
    // not say that a button matched.
    file.close();
    dunstctl({QStringLiteral("context")});
    return true;
}

QStringList NotificationService::menu() const {
    QFile file(m_home + QStringLiteral("/menu"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
