// PasswordStore: the sync passwords in the system's secret store (the Secret Service through
// QtKeychain on Linux, the Credential Manager on Windows), read, written and deleted on the
// event loop. A machine without such a store is an answer (NoStore), after which the caller
// takes the password from elsewhere.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class PasswordStore : public QObject {
public:
    enum class Outcome {
        Done,
        NotStored,  // nothing under this key
        NoStore,    // no secret store on this machine or session
        Failed,     // the store refused (locked, access denied): message says why
    };
    struct Answer {
        Outcome outcome = Outcome::Failed;
        QString password;  // read only
        QString message;   // never holds the password
    };
    using Callback = std::function<void(const Answer&)>;

    explicit PasswordStore(QString service = QStringLiteral("Quonda"), QObject* parent = nullptr);

    void Read(const QString& key, Callback done);
    void Write(const QString& key, const QString& password, Callback done);
    void Remove(const QString& key, Callback done);

    // The key of a user's password on a server: one per user and origin, whatever the path.
    static QString KeyFor(const QUrl& server, const QString& user);

private:
    // The Secret Service's side (passwordstore_posix.cpp).
    void WhenStoreReachable(std::function<void()> run, Callback done);
    void ReadNow(const QString& key, Callback done);
    void WriteNow(const QString& key, const QString& password, Callback done);
    void RemoveNow(const QString& key, Callback done);

    QString m_service;
};
