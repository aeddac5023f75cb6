// CalDavTest (and CalDavTlsTest, over HTTPS): a fixture with one Radicale for a whole suite and,
// per test, a task collection of its own on it, so tests share the start-up cost but none sees
// another's items.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "sync/dav_test_client.h"
#include "sync/radicale_server.h"

// The user, password and a timeout for a client of `on`.
inline DavSettings SettingsFor(const RadicaleServer& on) {
    DavSettings settings;
    settings.user = on.user();
    settings.password = on.password();
    settings.timeoutMs = 20000;
    return settings;
}

template <bool kTls>
class RadicaleSuiteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RadicaleServer::Options options;
        options.tls = kTls;
        s_server = std::make_unique<RadicaleServer>(options);
        if (!s_server->start()) s_startError = s_server->error();
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override {
        ASSERT_TRUE(s_startError.isEmpty()) << s_startError.toStdString();
        // The server may be shared: a test that stopped it leaves it stopped for no other.
        if (!s_server->running()) {
            ASSERT_TRUE(s_server->restart()) << s_server->error().toStdString();
        }
    }

    static RadicaleServer& server() { return *s_server; }

    // A new task collection named `name` on `on`, found through the principal.
    static QUrl NewCollection(DavTestClient& dav, const RadicaleServer& on, const QString& name) {
        const DavTestClient::Discovered found = dav.discover(on.principalUrl());
        EXPECT_TRUE(found.error.ok()) << found.error;
        const DavTestClient::Made made = dav.makeCalendar(found.homeSet, name);
        EXPECT_TRUE(made.error.ok()) << made.error;
        return made.url;
    }

    static inline std::unique_ptr<RadicaleServer> s_server;
    static inline QString s_startError;
};

using CalDavTest = RadicaleSuiteTest<false>;
using CalDavTlsTest = RadicaleSuiteTest<true>;

// A small VTODO with this UID and summary, in the line endings iCalendar wants.
inline QByteArray Vtodo(const QByteArray& uid, const QByteArray& summary) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Quonda tests//EN\r\nBEGIN:VTODO\r\n"
           "UID:" +
           uid + "\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:" + summary +
           "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}
