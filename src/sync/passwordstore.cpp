/*
 * Keeps the service name and builds keys by cutting a server's URL down to scheme, host and port
 * behind the user's name.
 */
#include "sync/passwordstore.h"

PasswordStore::PasswordStore(QString service, QObject* parent)
    : QObject(parent), m_service(std::move(service)) {}

QString PasswordStore::KeyFor(const QUrl& server, const QString& user) {
    return user + QLatin1Char('@') +
           server
               .adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery |
                         QUrl::RemoveFragment)
               .toString();
}
