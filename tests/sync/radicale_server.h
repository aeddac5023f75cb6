// RadicaleServer: Radicale with an htpasswd file of its own and, on request, TLS with a
// certificate from a test CA made on the spot; its principal is its calendar home.
#pragma once

#include "sync/caldav_server.h"

class RadicaleServer : public CalDavServer {
public:
    RadicaleServer() : RadicaleServer(Options()) {}
    explicit RadicaleServer(Options options) : CalDavServer(std::move(options)) {}

    ServerKind kind() const override { return ServerKind::Radicale; }
    QUrl homeSetUrl() const override { return principalUrl(); }

protected:
    bool prepareOwn() override;
    bool launchLine(QString* program, QStringList* arguments) override;
};
