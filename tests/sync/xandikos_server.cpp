#include "sync/xandikos_server.h"

#include <QDirIterator>
#include <QFile>

QUrl XandikosServer::homeSetUrl() const {
    return principalUrl().resolved(QUrl(QStringLiteral("calendars/")));
}

bool XandikosServer::launchLine(QString* program, QStringList* arguments) {
    // Killed in a write, Xandikos 0.2.8 leaves git's locks (of the index, of a branch) and
    // answers every later write with a 500 until they are removed, as its operator would
    // after a crash.
    QDirIterator locks(storageDir(), {QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (locks.hasNext()) {
        const QString lock = locks.next();
        if (!lock.contains(QLatin1String("/.git/"))) continue;
        if (!QFile::remove(lock)) {
            m_error = QStringLiteral("%1: cannot remove the stale lock").arg(lock);
            return false;
        }
    }
    *program = QStringLiteral("xandikos");
    // --defaults makes the principal as a first start of a real installation does: a calendar,
    // an address book and a schedule inbox.
    *arguments = QStringList{QStringLiteral("--directory"),
                             storageDir(),
                             QStringLiteral("--listen-address"),
                             QStringLiteral("127.0.0.1"),
                             QStringLiteral("--port"),
                             QString::number(port()),
                             QStringLiteral("--current-user-principal"),
                             QLatin1Char('/') + m_options.user + QLatin1Char('/'),
                             QStringLiteral("--defaults")};
    return true;
}
