// XandikosServer: Xandikos with its default principal (a calendar, an address book and a
// schedule inbox), its home set below the principal. It checks no password (that is left to a
// proxy in front of it) and speaks no TLS.
#pragma once

#include "sync/caldav_server.h"

class XandikosServer : public CalDavServer {
public:
    XandikosServer() : XandikosServer(Options()) {}
    explicit XandikosServer(Options options) : CalDavServer(std::move(options)) {}

    ServerKind kind() const override { return ServerKind::Xandikos; }
    QUrl homeSetUrl() const override;

    // A task collection `name` in the home holding these iCalendar objects (0.ics, 1.ics, ...),
    // committed into the server's store at once, as another device's uploads would have left it
    // but in a second for thousands of items; the server runs again afterwards. The
    // collection's URL, or an empty one with the reason in error().
    QUrl seedCollection(const QString& name, const QList<QByteArray>& objects);

protected:
    bool launchLine(QString* program, QStringList* arguments) override;
};
