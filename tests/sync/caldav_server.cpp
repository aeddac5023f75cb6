#include "sync/caldav_server.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <cerrno>
#include <cstring>

#include "sync/radicale_server.h"
#include "sync/xandikos_server.h"

namespace {

QString Path(const QTemporaryDir& dir, const char* name) {
    return dir.filePath(QString::fromLatin1(name));
}

// A port nobody listens on now. Another program may take it before the server does; start()
// then tries again with another.
quint16 FreePort() {
    // Port 0 lets the system choose. The probe closes when it goes out of scope, which frees the
    // port for the server.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

// Whether process pid holds the socket that listens on 127.0.0.1:port. Tests running side by
// side can be handed the same free port; the server that loses the race ends at start, but until
// then a connection reaches the winner, another test's server, and this test would talk to it.
bool ListensOn(qint64 pid, quint16 port) {
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly)) return true;  // no way to tell: trust the connection
    const QByteArray local = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    // State 0A means listening; connections accepted on the same port have other states and must
    // not supply the inode.
    QByteArray inode;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // sl local_address rem_address st ... inode (the tenth field)
        if (fields.size() > 9 && fields[1] == local && fields[3] == "0A") inode = fields[9];
    }
    if (inode.isEmpty()) return false;
    // An open socket shows up in the process's fd folder as a link with this text, so a match ties
    // the listening socket to pid.
    const QByteArray socket = "socket:[" + inode + "]";
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    // These links lead to no file on disk, and without QDir::System the listing would leave them
    // out.
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[64];
        const ssize_t n = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target,
                                     sizeof target);
        // readlink adds no closing null, so the text is cut to the n bytes it reported.
        if (n > 0 && QByteArray(target, int(n)) == socket) return true;
    }
    return false;
}

// The flush is part of the test because a write may only have reached QFile's buffer; a full disk
// would otherwise go unnoticed until close(), which returns nothing.
bool WriteFile(const QString& path, const QByteArray& bytes, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    file.close();
    return true;
}

}  // namespace

CalDavServer::CalDavServer(Options options) : m_options(std::move(options)) {
    // Standard error joins standard output, so both end up in server.log.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // A test killed (a timeout, a sanitizer's abort) would leave its server running on the
    // shared machine for good: the server ends with the test's process.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

CalDavServer::~CalDavServer() {
    // A frozen process does not act on SIGTERM until it is continued; without the thaw, stop()
    // would wait out its ten seconds and then have to kill it.
    thaw();
    stop();
}

std::unique_ptr<CalDavServer> MakeServer(ServerKind kind, CalDavServer::Options options) {
    if (kind == ServerKind::Xandikos) return std::make_unique<XandikosServer>(std::move(options));
    return std::make_unique<RadicaleServer>(std::move(options));
}

QString CalDavServer::pathIn(const char* name) const {
    return Path(m_dir, name);
}

bool CalDavServer::writeFile(const QString& path, const QByteArray& bytes) {
    return WriteFile(path, bytes, &m_error);
}

QString CalDavServer::storageDir() const {
    return Path(m_dir, "storage");
}

QString CalDavServer::caFile() const {
    return Path(m_dir, "ca.pem");
}

QByteArray CalDavServer::certificateSha256() const {
    // Without a certificate file, as before prepare() or with tls off, the list is empty and so is
    // the result.
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromPath(Path(m_dir, "server.pem"));
    return certificates.isEmpty() ? QByteArray()
                                  : certificates.first().digest(QCryptographicHash::Sha256).toHex();
}

QString CalDavServer::opensslFingerprint() {
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("x509"), QStringLiteral("-noout"), QStringLiteral("-fingerprint"),
                   QStringLiteral("-sha256"), QStringLiteral("-in"), Path(m_dir, "server.pem")});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl x509: %1 %2")
                      .arg(openssl.errorString(), QString::fromLocal8Bit(openssl.readAll()));
        return {};
    }
    const QString printed = QString::fromLatin1(openssl.readAll()).trimmed();
    // openssl prints a label, an equals sign and the fingerprint; only what follows the sign is
    // kept. Without a sign indexOf gives -1, and the whole text is returned.
    return printed.mid(printed.indexOf(QLatin1Char('=')) + 1);
}

QUrl CalDavServer::rootUrl() const {
    QUrl url;
    url.setScheme(m_options.tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    url.setPath(QStringLiteral("/"));
    return url;
}

QUrl CalDavServer::principalUrl() const {
    return rootUrl().resolved(QUrl(m_options.user + QLatin1Char('/')));
}

// Covers earlier runs too, since restart() appends to the file; empty when the file cannot be
// opened.
QString CalDavServer::log() const {
    QFile file(Path(m_dir, "server.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool CalDavServer::running() const {
    // A process still starting counts as running.
    return m_process.state() != QProcess::NotRunning;
}

bool CalDavServer::run(const QString& program, const QStringList& arguments,
                       const QByteArray& input) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        m_error = QStringLiteral("%1: %2").arg(program, process.errorString());
        return false;
    }
    if (!input.isEmpty() && process.write(input) != input.size()) {
        m_error = QStringLiteral("%1: %2").arg(program, process.errorString());
        return false;
    }
    // Ends the program's input; one that reads to the end would otherwise wait until the timeout
    // below.
    process.closeWriteChannel();
    // The exit code means something only after a normal exit, so a crash is tested for first.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        m_error = QStringLiteral("%1 %2 failed (%3): %4")
                      .arg(program, arguments.join(QLatin1Char(' ')), process.errorString(),
                           QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

// Makes a CA that signs itself, then a server key with a signing request, then the server
// certificate signed by that CA. Each step reads files the one before it wrote, and the chain of
// && stops at the first failure, whose reason stays in m_error.
bool CalDavServer::makeCertificates() {
    const QString ca = caFile();
    const QString caKey = Path(m_dir, "ca.key");
    const QString key = Path(m_dir, "server.key");
    const QString request = Path(m_dir, "server.csr");
    const QString extensions = Path(m_dir, "server.ext");
    const QString openssl = QStringLiteral("openssl");
    // With -nodes the keys are written without a passphrase, so neither openssl nor the server
    // stops to ask for one.
    const QStringList ecKey{
        QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    return WriteFile(extensions,
                     "basicConstraints=CA:FALSE\n"
                     "keyUsage=critical,digitalSignature,keyEncipherment\n"
                     "extendedKeyUsage=serverAuth\n"
                     "subjectAltName=IP:127.0.0.1,DNS:localhost\n",
                     &m_error) &&
           run(openssl,
               QStringList{QStringLiteral("req"), QStringLiteral("-x509")}
                   << ecKey
                   << QStringList{QStringLiteral("-keyout"), caKey, QStringLiteral("-out"), ca,
                                  QStringLiteral("-days"), QStringLiteral("2"),
                                  QStringLiteral("-subj"), QStringLiteral("/CN=Quonda test CA"),
                                  QStringLiteral("-addext"),
                                  QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                  QStringLiteral("-addext"),
                                  QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")}) &&
           run(openssl,
               QStringList{QStringLiteral("req")}
                   << ecKey
                   << QStringList{QStringLiteral("-keyout"), key, QStringLiteral("-out"), request,
                                  QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")}) &&
           run(openssl, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                         request, QStringLiteral("-CA"), ca, QStringLiteral("-CAkey"), caKey,
                         QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                         Path(m_dir, "server.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                         QStringLiteral("-extfile"), extensions});
}

bool CalDavServer::prepare() {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder: %1").arg(m_dir.errorString());
        return false;
    }
    if (!prepareOwn()) return false;
    if (m_options.tls && !makeCertificates()) return false;
    // Set only after full success, so a start() following a failed preparation tries it again.
    m_prepared = true;
    return true;
}

bool CalDavServer::start() {
    if (!m_prepared && !prepare()) return false;
    // Another program can take the port between the probe and the launch, so each attempt picks a
    // new one. After three failures m_error holds the last reason.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = FreePort();
        if (m_port == 0) {
            m_error = QStringLiteral("no free port on 127.0.0.1");
            return false;
        }
        if (restart()) return true;
    }
    return false;
}

// Keeps m_port and the folder, so URLs handed out earlier still hold and stored data is still
// there. Needs prepare() and a chosen port first, which start() sees to.
bool CalDavServer::restart() {
    if (running()) stop();
    QString program;
    QStringList arguments;
    if (!launchLine(&program, &arguments)) return false;
    m_process.setStandardOutputFile(Path(m_dir, "server.log"), QIODevice::Append);
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("%1: %2").arg(program, m_process.errorString());
        return false;
    }
    return waitUntilAnswering();
}

bool CalDavServer::waitUntilAnswering() {
    // Twenty seconds in all; a round takes up to 200 ms for connecting and 50 ms of pause, besides
    // the look into /proc.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (!running()) {
            m_error = QStringLiteral("%1 ended at start (%2): %3")
                          .arg(QLatin1String(name()))
                          .arg(m_process.exitCode())
                          .arg(log());
            return false;
        }
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (socket.waitForConnected(200) && ListensOn(m_process.processId(), m_port)) return true;
        // A refused connection comes back at once, so without the pause the loop would spin.
        QThread::msleep(50);
    }
    m_error = QStringLiteral("%1 does not answer on port %2: %3")
                  .arg(QLatin1String(name()))
                  .arg(m_port)
                  .arg(log());
    // The message is put together first; the silent process is then ended so that it does not hold
    // on to the port.
    stop();
    return false;
}

// Asks with SIGTERM first, so the server can finish its work, and turns to SIGKILL after ten
// seconds. Does nothing when no server runs.
void CalDavServer::stop() {
    if (!running()) return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

// Ends the server as a crash would, with no chance to clean up. One that has already ended counts
// as success.
bool CalDavServer::kill() {
    if (!running()) return true;
    m_process.kill();
    if (!m_process.waitForFinished(10000)) {
        m_error = QStringLiteral("%1 outlived SIGKILL").arg(QLatin1String(name()));
        return false;
    }
    return true;
}

bool CalDavServer::signal(int number, const char* name) {
    // Guards the call below: processId() is 0 without a process, and kill() with pid 0 would
    // signal the test's own process group.
    if (!running()) return false;
    // The leading :: is needed, as the member kill() would hide the system call.
    if (::kill(static_cast<pid_t>(m_process.processId()), number) != 0) {
        m_error = QStringLiteral("%1: %2").arg(QLatin1String(name),
                                               QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

// SIGSTOP cannot be caught or ignored. The listening socket stays open, so the system may still
// complete connections while no answer comes, and running() stays true.
bool CalDavServer::freeze() {
    return signal(SIGSTOP, "SIGSTOP");
}

// Harmless for a server that was not frozen, which is why the destructor can call it without
// asking; false when none is running.
bool CalDavServer::thaw() {
    return signal(SIGCONT, "SIGCONT");
}
