#include "sync/xandikos_server.h"

#include <QDir>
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

QUrl XandikosServer::seedCollection(const QString& name, const QList<QByteArray>& objects) {
    const bool wasRunning = running();
    stop();
    const QString folder =
        storageDir() + QLatin1Char('/') + m_options.user + QStringLiteral("/calendars/") + name;
    if (!QDir().mkpath(folder)) {
        m_error = QStringLiteral("%1: cannot make the folder").arg(folder);
        return {};
    }
    for (int i = 0; i < objects.size(); ++i) {
        if (!writeFile(QDir(folder).filePath(QString::number(i) + QStringLiteral(".ics")),
                       objects[i]))
            return {};
    }
    const QStringList git{QStringLiteral("-C"), folder};
    // Xandikos serves what its git store's index holds: one commit of every item.
    const bool seeded =
        writeFile(folder + QStringLiteral("/.xandikos"),
                  "[DEFAULT]\ntype = calendar\ndisplayname = " + name.toUtf8() + "\n") &&
        run(QStringLiteral("git"),
            git + QStringList{QStringLiteral("init"), QStringLiteral("-q")}) &&
        run(QStringLiteral("git"),
            git + QStringList{QStringLiteral("add"), QStringLiteral("-A")}) &&
        run(QStringLiteral("git"),
            git + QStringList{QStringLiteral("-c"), QStringLiteral("user.name=tests"),
                              QStringLiteral("-c"), QStringLiteral("user.email=tests@localhost"),
                              QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"),
                              QStringLiteral("seed")});
    if (!seeded || (wasRunning && !restart())) return {};
    return homeSetUrl().resolved(QUrl(name + QLatin1Char('/')));
}
