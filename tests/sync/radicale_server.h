// RadicaleServer: a real CalDAV server for the sync tests, one per test (or suite), on
// 127.0.0.1 at a free port, with its own storage folder and password file, optionally over TLS
// with a certificate from a test CA made on the spot. It can be killed (-9), frozen and brought
// back on the same port and storage, so tests cause real failures. Usage in tests/sync/README.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

class RadicaleServer {
public:
    struct Options {
        bool tls = false;
        QString user = QStringLiteral("alice");
        QString password = QStringLiteral("wonderland-7");
    };

    RadicaleServer();
    explicit RadicaleServer(Options options);
    ~RadicaleServer();
    RadicaleServer(const RadicaleServer&) = delete;
    RadicaleServer& operator=(const RadicaleServer&) = delete;

    // Starts the server and returns once it answers; false with the reason (and the server's
    // log) in error().
    bool start();
    void stop();     // asks it to end, then waits
    bool kill();     // SIGKILL, as a crash or a pulled plug, and waits for the end
    bool restart();  // on the same port, storage and certificate
    bool freeze();   // SIGSTOP: connections open, nothing answered
    bool thaw();     // SIGCONT
    bool running() const;
    const QString& error() const { return m_error; }

    QUrl rootUrl() const;       // http(s)://127.0.0.1:PORT/
    QUrl principalUrl() const;  // rootUrl()/USER/
    const QString& user() const { return m_options.user; }
    const QString& password() const { return m_options.password; }
    quint16 port() const { return m_port; }
    QString storageDir() const;
    QString caFile() const;                // the test CA's certificate (PEM); TLS only
    QByteArray certificateSha256() const;  // the server certificate's SHA-256 in hex
    QString log() const;                   // what the server wrote so far

private:
    bool prepare();
    bool makeCertificates();
    bool run(const QString& program, const QStringList& arguments, const QByteArray& input = {});
    bool waitUntilAnswering();
    bool signal(int number, const char* name);

    Options m_options;
    QTemporaryDir m_dir;
    quint16 m_port = 0;
    bool m_prepared = false;
    QProcess m_process;
    QString m_error;
};
