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

protected:
    bool launchLine(QString* program, QStringList* arguments) override;
};
