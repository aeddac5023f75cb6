#include "sync/xandikos_server.h"

QUrl XandikosServer::homeSetUrl() const {
    return principalUrl().resolved(QUrl(QStringLiteral("calendars/")));
}

bool XandikosServer::launchLine(QString* program, QStringList* arguments) {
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
