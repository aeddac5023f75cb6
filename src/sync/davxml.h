// DavXml: the WebDAV and CalDAV request bodies the client sends, and the reading of a server's
// multistatus answer into plain values. Kept apart from the network so that odd but valid
// answers (other prefixes, absolute or percent-encoded hrefs, 404 propstats) are tested alone.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace DavXml {

// Request bodies.
QByteArray DiscoveryPropfind();    // what tells a principal, a home set and a calendar apart
QByteArray CollectionsPropfind();  // a home set's children: kind, name, components, reports
QByteArray EtagPropfind();         // one item's ETag
QByteArray SyncTokenPropfind();    // a collection's sync token as it stands
QByteArray MkCalendarBody(const QString& displayName);  // a collection for tasks only
QByteArray SyncCollectionBody(const QByteArray& token);
QByteArray EtagQueryBody();  // calendar-query: every VTODO's href and ETag
QByteArray TaskQueryBody();  // calendar-query: every VTODO's href, ETag and body
QByteArray MultigetBody(const QStringList& hrefs);

// One <response> of a multistatus, with the properties its 200 propstats hold; the others
// (404 for a property the resource lacks) say nothing.
struct Response {
    QString href;     // absolute path, percent-encoded in one canonical way
    int status = 0;   // the response's own status (a removal in sync-collection), else 0
    QByteArray etag;  // quotes kept: it goes back as it came, in If-Match
    QByteArray calendarData;
    bool hasCalendarData = false;
    QString displayName;
    bool isCollection = false;
    bool isCalendar = false;
    bool hasComponentSet = false;
    QStringList components;  // VTODO, VEVENT, ...
    QStringList reports;     // local names: sync-collection, calendar-multiget, ...
    QString currentUserPrincipal;
    QStringList calendarHomeSet;
    QByteArray syncToken;  // the DAV:sync-token property of a collection
};

struct Multistatus {
    QList<Response> responses;  // the request URI's own 507 left out
    QByteArray syncToken;
    bool truncated = false;  // a 507 for the request URI: ask again from syncToken for the rest
};

// Reads a multistatus answered for requestUrl; hrefs are resolved against it. Nothing when
// the body is not one, with the reason in *error.
std::optional<Multistatus> ParseMultistatus(const QByteArray& body, const QUrl& requestUrl,
                                            QString* error);

extern const QString kDav;
extern const QString kCalDav;

// Whether a DAV:error body names the precondition `name` in namespace `ns`.
bool NamesPrecondition(const QByteArray& body, const QString& name, const QString& ns = kDav);

// href as an absolute, percent-encoded path, the same whatever encoding or form the server
// used for it, so hrefs from different answers compare equal.
QString CanonicalHref(const QUrl& base, const QString& href);

}  // namespace DavXml
