// CalDavServer: a real CalDAV server for the sync tests (Radicale or Xandikos, both Debian
// packages), on 127.0.0.1 at a free port, with its own storage folder, so that the client meets
// each server's own ways. It can be killed (-9), frozen and brought back on the same port and
// storage, so tests cause real failures. Usage in tests/sync/README.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

enum class ServerKind { Radicale, Xandikos };

class CalDavServer {
public:
    struct Options {
        bool tls = false;          // Radicale only
        int maxContentLength = 0;  // Radicale only: a larger request body is refused (413)
        QString user = QStringLiteral("alice");
        QString password = QStringLiteral("wonderland-7");
    };

    virtual ~CalDavServer();
    CalDavServer(const CalDavServer&) = delete;
    CalDavServer& operator=(const CalDavServer&) = delete;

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

    virtual ServerKind kind() const = 0;
    const char* name() const { return kind() == ServerKind::Radicale ? "Radicale" : "Xandikos"; }
    // Whether the server checks the password at all (Xandikos leaves that to a proxy).
    bool checksPassword() const { return kind() == ServerKind::Radicale; }

    QUrl rootUrl() const;       // http(s)://127.0.0.1:PORT/
    QUrl principalUrl() const;  // rootUrl()/USER/
    virtual QUrl homeSetUrl() const = 0;
    const QString& user() const { return m_options.user; }
    const QString& password() const { return m_options.password; }
    quint16 port() const { return m_port; }
    QString storageDir() const;
    QString caFile() const;                // the test CA's certificate (PEM); TLS only
    QByteArray certificateSha256() const;  // the server certificate's SHA-256 in hex
    // The same as `openssl x509 -fingerprint -sha256` prints it, after its "=" (AB:CD:...);
    // empty with the reason in error().
    QString opensslFingerprint();
    QString log() const;  // what the server wrote so far

protected:
    explicit CalDavServer(Options options);
    // The program and its arguments for a run on port(), its configuration written.
    virtual bool launchLine(QString* program, QStringList* arguments) = 0;
    virtual bool prepareOwn() { return true; }
    QString pathIn(const char* name) const;
    bool writeFile(const QString& path, const QByteArray& bytes);
    bool run(const QString& program, const QStringList& arguments, const QByteArray& input = {});

    Options m_options;
    QString m_error;

private:
    bool prepare();
    bool makeCertificates();
    bool waitUntilAnswering();
    bool signal(int number, const char* name);

    QTemporaryDir m_dir;
    quint16 m_port = 0;
    bool m_prepared = false;
    QProcess m_process;
};

std::unique_ptr<CalDavServer> MakeServer(ServerKind kind,
                                         CalDavServer::Options options = CalDavServer::Options());
