/*
 * Feeds handwritten WebDAV and CalDAV answers to the parser and compares the fields that come out,
 * then reads a generated request body back with Qt's own XML reader. Parse() serves the tests that
 * expect a readable multistatus, while the refusal test calls ParseMultistatus directly because it
 * needs the failure and its reason. The tests share nothing but the constant collection URL, so
 * their order does not matter.
 */
#include "sync/davxml.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>

namespace {

// The trailing slash matters: a relative "a.ics" resolves to a member of tasks/, whereas without
// the slash it would replace "tasks" itself.
const QUrl kCollection(QStringLiteral("https://dav.example/cal/alice/tasks/"));

// Parses a body that should be readable, resolving hrefs against at. A refusal is recorded with
// its reason and yields an empty Multistatus, so callers assert the number of responses before
// they index them.
DavXml::Multistatus Parse(const char* body, const QUrl& at = kCollection) {
    QString error;
    const std::optional<DavXml::Multistatus> status =
        DavXml::ParseMultistatus(QByteArray(body), at, &error);
    EXPECT_TRUE(status) << error.toStdString();
    return status.value_or(DavXml::Multistatus());
}

// Names are matched by namespace, not prefix: the first response uses x: and cal:, the second
// declares DAV: as its default namespace inside a document that uses prefixes.
TEST(DavXmlAnswers, OtherPrefixesAndDefaultNamespacesReadAlike) {
    const DavXml::Multistatus status = Parse(R"(<?xml version="1.0"?>
<x:multistatus xmlns:x="DAV:" xmlns:cal="urn:ietf:params:xml:ns:caldav">
 <x:response><x:href>/cal/alice/tasks/a.ics</x:href>
  <x:propstat><x:prop><x:getetag>"e1"</x:getetag>
   <cal:calendar-data>BEGIN:VCALENDAR&#13;
END:VCALENDAR&#13;
</cal:calendar-data></x:prop>
   <x:status>HTTP/1.1 200 OK</x:status></x:propstat></x:response>
 <response xmlns="DAV:"><href>/cal/alice/tasks/b.ics</href>
  <propstat><prop><getetag>"e2"</getetag></prop><status>HTTP/1.1 200 OK</status></propstat>
 </response>
</x:multistatus>)");
    ASSERT_EQ(status.responses.size(), 2);
    EXPECT_EQ(status.responses[0].href, "/cal/alice/tasks/a.ics");
    EXPECT_EQ(status.responses[0].etag, "\"e1\"");
    // The carriage returns are written as &#13; in the body because an XML reader turns a literal
    // CR LF into a bare LF; the character reference survives as \r.
    EXPECT_EQ(status.responses[0].calendarData, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    EXPECT_EQ(status.responses[1].href, "/cal/alice/tasks/b.ics");
    EXPECT_EQ(status.responses[1].etag, "\"e2\"");
    // The flag tells an answer without calendar-data from one whose data is empty.
    EXPECT_FALSE(status.responses[1].hasCalendarData);
}

// Items are matched by comparing href strings, so one resource must have one spelling: a path
// without scheme and host, unreserved characters such as ~ left plain and a space encoded.
// "a%20b%7ec.ics" gains the collection's path, and its %7e becomes ~ while %20 stays.
TEST(DavXmlAnswers, HrefsOfAnyFormMeetInOneCanonicalForm) {
    struct Case {
        const char* name;
        const char* href;
    };
    const Case cases[] = {
        {"PathAsSent", "/cal/alice/tasks/a%20b~c.ics"},
        {"Absolute", "https://dav.example/cal/alice/tasks/a%20b~c.ics"},
        {"Relative", "a%20b~c.ics"},
        {"TildeEncodedLower", "/cal/alice/tasks/a%20b%7ec.ics"},
        {"TildeEncodedUpper", "/cal/alice/tasks/a%20b%7Ec.ics"},
        {"SpaceRaw", "/cal/alice/tasks/a b~c.ics"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DavXml::CanonicalHref(kCollection, QString::fromUtf8(c.href)),
                  "/cal/alice/tasks/a%20b~c.ics")
            << c.name;
    }
    // Letters beyond ASCII, encoded or not, are one href too.
    EXPECT_EQ(DavXml::CanonicalHref(kCollection, QStringLiteral("/t/%E6%9D%B1.ics")),
              DavXml::CanonicalHref(kCollection, QStringLiteral("/t/東.ics")));
}

// The first propstat puts its status after the properties and the second before them, so whether
// properties count is settled only once the whole propstat has been read.
TEST(DavXmlAnswers, PropertiesOfA404PropstatAreNotTaken) {
    const DavXml::Multistatus status = Parse(R"(<multistatus xmlns="DAV:"
      xmlns:C="urn:ietf:params:xml:ns:caldav"><response><href>/cal/alice/tasks/</href>
  <propstat><prop><displayname>Gone</displayname><C:supported-calendar-component-set/></prop>
    <status>HTTP/1.1 404 Not Found</status></propstat>
  <propstat><status>HTTP/1.1 200 OK</status>
    <prop><resourcetype><collection/><C:calendar/></resourcetype></prop></propstat>
</response></multistatus>)");
    ASSERT_EQ(status.responses.size(), 1);
    const DavXml::Response& r = status.responses[0];
    EXPECT_TRUE(r.isCalendar);
    EXPECT_TRUE(r.displayName.isEmpty());
    // An empty component set under a 404 must not pass for a collection that states it supports no
    // components.
    EXPECT_FALSE(r.hasComponentSet);
}

// The base is given explicitly because "../home/" depends on it: from /cal/alice/ it leads to
// /cal/home/, from kCollection it would lead to /cal/alice/home/. The absolute principal URL is
// reduced to its path.
TEST(DavXmlAnswers, DiscoveryPropertiesResolveAgainstTheAnsweringUrl) {
    const DavXml::Multistatus status =
        Parse(R"(<D:multistatus xmlns:D="DAV:"
      xmlns:c="urn:ietf:params:xml:ns:caldav"><D:response><D:href>/cal/alice/</D:href>
  <D:propstat><D:prop>
    <D:current-user-principal><D:href>https://dav.example/principals/alice/</D:href>
    </D:current-user-principal>
    <c:calendar-home-set><D:href>../home/</D:href></c:calendar-home-set>
    <c:supported-calendar-component-set><c:comp name="VEVENT"/><c:comp name="VTODO"/>
    </c:supported-calendar-component-set>
    <D:supported-report-set><D:supported-report><D:report><D:sync-collection/></D:report>
    </D:supported-report></D:supported-report-set>
  </D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response></D:multistatus>)",
              QUrl(QStringLiteral("https://dav.example/cal/alice/")));
    ASSERT_EQ(status.responses.size(), 1);
    const DavXml::Response& r = status.responses[0];
    EXPECT_EQ(r.currentUserPrincipal, "/principals/alice/");
    EXPECT_EQ(r.calendarHomeSet, QStringList{"/cal/home/"});
    EXPECT_EQ(r.components, (QStringList{"VEVENT", "VTODO"}));
    EXPECT_EQ(r.reports, QStringList{"sync-collection"});
}

// Three responses go in and two come out: the 507 on the collection itself marks the listing as
// cut short and is not reported as a member.
TEST(DavXmlAnswers, SyncCollectionRemovalsTokenAndTruncation) {
    const DavXml::Multistatus status = Parse(R"(<multistatus xmlns="DAV:">
  <response><href>/cal/alice/tasks/gone.ics</href><status>HTTP/1.1 404 Not Found</status>
  </response>
  <response><href>/cal/alice/tasks/new.ics</href>
    <propstat><prop><getetag>"n"</getetag></prop><status>HTTP/1.1 200 OK</status></propstat>
  </response>
  <response><href>https://dav.example/cal/alice/tasks/</href>
    <status>HTTP/1.1 507 Insufficient Storage</status></response>
  <sync-token>http://example/sync/7</sync-token></multistatus>)");
    EXPECT_TRUE(status.truncated);
    EXPECT_EQ(status.syncToken, "http://example/sync/7");
    ASSERT_EQ(status.responses.size(), 2);
    // A status directly under the response is kept, here marking a removal; one inside a propstat
    // leaves this field at 0, as the next response shows.
    EXPECT_EQ(status.responses[0].status, 404);
    EXPECT_EQ(status.responses[1].status, 0);
    EXPECT_EQ(status.responses[1].etag, "\"n\"");
}

// Besides bodies of another kind, a body that breaks off midway is refused whole, so the part
// already read cannot pass for a complete, shorter listing.
TEST(DavXmlAnswers, WhatIsNotAMultistatusIsRefused) {
    struct Case {
        const char* name;
        const char* body;
    };
    const Case cases[] = {
        {"Empty", ""},
        {"Html", "<html><body>Welcome</body></html>"},
        {"MultistatusOfAnotherNamespace", "<multistatus xmlns=\"urn:other\"/>"},
        {"Unclosed", "<multistatus xmlns=\"DAV:\"><response><href>/a</href>"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(DavXml::ParseMultistatus(QByteArray(c.body), kCollection, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

// The same local name in another namespace does not count, and a body that is not XML at all gives
// false.
TEST(DavXmlAnswers, PreconditionsAreNamedInTheDavNamespaceOnly) {
    EXPECT_TRUE(DavXml::NamesPrecondition(
        "<e:error xmlns:e=\"DAV:\"><e:valid-sync-token/></e:error>", "valid-sync-token"));
    EXPECT_FALSE(DavXml::NamesPrecondition(
        "<error xmlns=\"DAV:\"><x:valid-sync-token xmlns:x=\"urn:x\"/></error>",
        "valid-sync-token"));
    EXPECT_FALSE(DavXml::NamesPrecondition("Forbidden", "valid-sync-token"));
}

// Unescaped, the & and < in these hrefs would break the XML, so the body is parsed again and the
// texts compared with what went in.
TEST(DavXmlRequests, MultigetCarriesEveryHrefWithTextEscaped) {
    const QByteArray body = DavXml::MultigetBody({"/t/a&b.ics", "/t/<c>.ics"});
    QXmlStreamReader r(body);
    QStringList hrefs;
    while (!r.atEnd()) {
        // name() leaves out the prefix, hence the separate namespace check. readElementText()
        // moves on to the end tag, from which the loop continues.
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("href")) {
            EXPECT_EQ(r.namespaceUri(), QLatin1String("DAV:"));
            hrefs << r.readElementText();
        }
    }
    // atEnd() also turns true on a parse error, so without this check a malformed body would just
    // end the loop early.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    EXPECT_EQ(hrefs, (QStringList{"/t/a&b.ics", "/t/<c>.ics"}));
}

}  // namespace
