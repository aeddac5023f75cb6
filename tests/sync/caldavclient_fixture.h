// CalDavTest: a fixture run once on each server (Radicale and Xandikos: ON_EVERY_SERVER), with
// one server of that kind for a whole suite and, per test, a task collection of its own on it,
// so tests share the start-up cost but none sees another's items. CalDavTlsTest is Radicale over
// HTTPS (Xandikos speaks no TLS).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>

#include "sync/caldav_server.h"
#include "sync/dav_test_client.h"
#include "sync/radicale_server.h"

// The user, password and a timeout for a client of `on`.
inline DavSettings SettingsFor(const CalDavServer& on) {
    DavSettings settings;
    settings.user = on.user();
    settings.password = on.password();
    settings.timeoutMs = 20000;
    return settings;
}

class CalDavSuiteTest : public ::testing::Test {
protected:
    CalDavSuiteTest(ServerKind kind, bool tls) : m_key(kind, tls) {}

    static void TearDownTestSuite() { s_servers.clear(); }

    void SetUp() override {
        Shared& shared = sharedServer();
        if (!shared.tried) {
            shared.tried = true;
            if (!shared.server->start()) shared.startError = shared.server->error();
        }
        ASSERT_TRUE(shared.startError.isEmpty()) << shared.startError.toStdString();
        // The server may be shared: a test that stopped it leaves it stopped for no other.
        if (!shared.server->running()) {
            ASSERT_TRUE(shared.server->restart()) << shared.server->error().toStdString();
        }
    }

    CalDavServer& server() const { return *sharedServer().server; }
    ServerKind kind() const { return m_key.first; }

    // A new task collection named `name` on `on`, found through the principal.
    static QUrl NewCollection(DavTestClient& dav, const CalDavServer& on, const QString& name) {
        const DavTestClient::Discovered found = dav.discover(on.principalUrl());
        EXPECT_TRUE(found.error.ok()) << found.error;
        const DavTestClient::Made made = dav.makeCalendar(found.homeSet, name);
        EXPECT_TRUE(made.error.ok()) << made.error;
        return made.url;
    }

private:
    struct Shared {
        std::unique_ptr<CalDavServer> server;
        bool tried = false;
        QString startError;
    };
    using Key = std::pair<ServerKind, bool>;

    Shared& sharedServer() const {
        Shared& shared = s_servers[m_key];
        if (!shared.server) {
            CalDavServer::Options options;
            options.tls = m_key.second;
            shared.server = MakeServer(m_key.first, options);
        }
        return shared;
    }

    Key m_key;
    static inline std::map<Key, Shared> s_servers;
};

class CalDavTest : public CalDavSuiteTest, public ::testing::WithParamInterface<ServerKind> {
protected:
    CalDavTest() : CalDavSuiteTest(GetParam(), false) {}
};

class CalDavTlsTest : public CalDavSuiteTest {
protected:
    CalDavTlsTest() : CalDavSuiteTest(ServerKind::Radicale, true) {}
};

inline std::string ServerName(const ::testing::TestParamInfo<ServerKind>& info) {
    return info.param == ServerKind::Radicale ? "Radicale" : "Xandikos";
}

// Runs the TEST_Ps of Suite (a CalDavTest) on Radicale and on Xandikos.
#define ON_EVERY_SERVER(Suite) \
    INSTANTIATE_TEST_SUITE_P(  \
        , Suite, ::testing::Values(ServerKind::Radicale, ServerKind::Xandikos), ServerName)

// A small VTODO with this UID and summary, in the line endings iCalendar wants.
inline QByteArray Vtodo(const QByteArray& uid, const QByteArray& summary) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Quonda tests//EN\r\nBEGIN:VTODO\r\n"
           "UID:" +
           uid + "\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:" + summary +
           "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}
