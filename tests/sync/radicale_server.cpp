#include "sync/radicale_server.h"

bool RadicaleServer::prepareOwn() {
    // The password reaches htpasswd on its standard input, never on a command line.
    return run(QStringLiteral("htpasswd"),
               {QStringLiteral("-c"), QStringLiteral("-i"), QStringLiteral("-m"), pathIn("users"),
                m_options.user},
               m_options.password.toUtf8() + '\n');
}

bool RadicaleServer::launchLine(QString* program, QStringList* arguments) {
    QByteArray config = "[server]\nhosts = 127.0.0.1:" + QByteArray::number(port()) + "\n";
    if (m_options.maxContentLength > 0)
        config += "max_content_length = " + QByteArray::number(m_options.maxContentLength) + "\n";
    if (m_options.tls) {
        config += "ssl = True\ncertificate = " + pathIn("server.pem").toUtf8() +
                  "\nkey = " + pathIn("server.key").toUtf8() + "\n";
    }
    config += "[auth]\ntype = htpasswd\nhtpasswd_filename = " + pathIn("users").toUtf8() +
              "\nhtpasswd_encryption = md5\n"
              // A wrong password is answered at once: the tests try them on purpose.
              "delay = 0\n"
              "[storage]\nfilesystem_folder = " +
              storageDir().toUtf8() +
              "\n"
              "[web]\ntype = none\n"
              // Each request and its answer, for tests that read what the server was asked.
              "[logging]\nlevel = info\n";
    if (!writeFile(pathIn("config"), config)) return false;
    *program = QStringLiteral("radicale");
    // Only this file: no settings of the machine or the user leak into the tests.
    *arguments = QStringList{QStringLiteral("-C"), pathIn("config")};
    return true;
}
