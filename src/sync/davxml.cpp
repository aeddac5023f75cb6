/*
 * Writes the XML bodies of WebDAV and CalDAV requests and reads multistatus and error answers back
 * into plain values. Each request goes through one helper that opens and closes the document
 * around a callback, so the callback writes only the root's children. Reading descends from
 * multistatus to response, propstat and prop with one shared stream reader: a function starts on
 * an element's start tag and must leave the reader at that element's end tag, or its caller's loop
 * loses its place. Elements are matched by namespace and local name, not by prefix, and hrefs are
 * brought to one form as they are read.
 */
#include "sync/davxml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <functional>

namespace DavXml {

// The extern declarations in the header give these two external linkage; a const at namespace
// scope would otherwise be visible in this source alone.
const QString kDav = QStringLiteral("DAV:");
const QString kCalDav = QStringLiteral("urn:ietf:params:xml:ns:caldav");

namespace {

// A body with the usual prefixes declared once on its root element.
QByteArray Body(const QString& rootNs, const QString& root,
                const std::function<void(QXmlStreamWriter&)>& content) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    // Both declarations must come before the root's start element to land on it. Elements written
    // later in either namespace then use these prefixes instead of generated ones.
    w.writeNamespace(kDav, QStringLiteral("d"));
    w.writeNamespace(kCalDav, QStringLiteral("c"));
    w.writeStartElement(rootNs, root);
    content(w);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QByteArray Propfind(const QList<std::pair<QString, QString>>& props) {
    return Body(kDav, QStringLiteral("propfind"), [&](QXmlStreamWriter& w) {
        w.writeStartElement(kDav, QStringLiteral("prop"));
        // Only names are sent, as empty elements: a PROPFIND asks for values by naming the
        // properties.
        for (const auto& [ns, name] : props) w.writeEmptyElement(ns, name);
        w.writeEndElement();
    });
}

void WriteEtagProp(QXmlStreamWriter& w, bool withData) {
    w.writeStartElement(kDav, QStringLiteral("prop"));
    w.writeEmptyElement(kDav, QStringLiteral("getetag"));
    if (withData) w.writeEmptyElement(kCalDav, QStringLiteral("calendar-data"));
    w.writeEndElement();
}

// XML reading turns every CRLF of a text into LF, while iCalendar ends its lines with CRLF:
// put them back, so a body reads as the server holds it. A CR sent as &#13; is already there.
QByteArray WithCrLf(const QString& text) {
    const QByteArray lf = text.toUtf8();
    const char* in = lf.constData();
    const qsizetype size = lf.size();
    qsizetype bare = 0;
    // Counts the LFs that lack a CR to size the result exactly: "a\nb\r\n" is 5 bytes with one
    // bare LF, so the copy takes 6. With none, the bytes go back without a second pass.
    for (qsizetype i = 0; i < size; ++i) bare += in[i] == '\n' && (i == 0 || in[i - 1] != '\r');
    if (bare == 0) return lf;
    // Tens of thousands of bodies in a first sync: written through a pointer, not a byte at a
    // time.
    QByteArray out(size + bare, Qt::Uninitialized);
    // The buffer is uninitialized and has room for exactly the CRs counted above, so the test in
    // this loop must stay the same as the one in the count.
    char* o = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        if (in[i] == '\n' && (i == 0 || in[i - 1] != '\r')) *o++ = '\r';
        *o++ = in[i];
    }
    return out;
}

// The element names of a DAV:href list (home sets, principals), resolved.
QStringList ReadHrefs(QXmlStreamReader& r, const QUrl& base) {
    QStringList hrefs;
    while (r.readNextStartElement()) {
        if (r.namespaceUri() == kDav && r.name() == QLatin1String("href")) {
            const QString href = r.readElementText().trimmed();
            // An empty href would resolve to the base itself and pass for a real entry, so it is
            // left out.
            if (!href.isEmpty()) hrefs << CanonicalHref(base, href);
        } else {
            r.skipCurrentElement();
        }
    }
    return hrefs;
}

// Children's local names, for resourcetype and supported-report-set (whose report names sit
// two levels down: supported-report/report/NAME).
void ReadReports(QXmlStreamReader& r, QStringList* reports) {
    // Wrapper elements are entered by recursion and any other name is taken as a report, so
    // supported-report/report/sync-collection adds just "sync-collection". The namespace is not
    // looked at.
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("supported-report") || r.name() == QLatin1String("report")) {
            ReadReports(r, reports);
        } else {
            *reports << r.name().toString();
            r.skipCurrentElement();
        }
    }
}

// One <prop> of a 200 propstat, into the response.
void ReadProp(QXmlStreamReader& r, const QUrl& base, Response* out) {
    while (r.readNextStartElement()) {
        // These views belong to the reader and may not outlive its next read, so the chain below
        // finishes comparing them before a branch reads on.
        const QStringView ns = r.namespaceUri();
        const QStringView name = r.name();
        if (ns == kDav && name == QLatin1String("getetag")) {
            // readElementText() raises a reader error when it meets a child element, and
            // ParseMultistatus then rejects the whole answer, not just this property.
            out->etag = r.readElementText().trimmed().toUtf8();
        } else if (ns == kCalDav && name == QLatin1String("calendar-data")) {
            out->calendarData = WithCrLf(r.readElementText());
            out->hasCalendarData = true;
        } else if (ns == kDav && name == QLatin1String("displayname")) {
            out->displayName = r.readElementText();
        } else if (ns == kDav && name == QLatin1String("resourcetype")) {
            while (r.readNextStartElement()) {
                if (r.namespaceUri() == kDav && r.name() == QLatin1String("collection")) {
                    // No early exit: a calendar normally lists both collection and calendar, in
                    // either order, and each sets its own flag.
                    out->isCollection = true;
                }
                if (r.namespaceUri() == kCalDav && r.name() == QLatin1String("calendar")) {
                    out->isCalendar = true;
                }
                r.skipCurrentElement();
            }
        } else if (ns == kCalDav && name == QLatin1String("supported-calendar-component-set")) {
            // Set before the children are read, so a set that lists no component can be told from
            // a property the server did not send.
            out->hasComponentSet = true;
            while (r.readNextStartElement()) {
                if (r.name() == QLatin1String("comp")) {
                    out->components << r.attributes().value(QLatin1String("name")).toString();
                }
                r.skipCurrentElement();
            }
        } else if (ns == kDav && name == QLatin1String("supported-report-set")) {
            ReadReports(r, &out->reports);
        } else if (ns == kDav && name == QLatin1String("current-user-principal")) {
            const QStringList hrefs = ReadHrefs(r, base);
            // Only the first principal counts, while a calendar home set below keeps every href.
            if (!hrefs.isEmpty()) out->currentUserPrincipal = hrefs.first();
        } else if (ns == kCalDav && name == QLatin1String("calendar-home-set")) {
            out->calendarHomeSet = ReadHrefs(r, base);
        } else if (ns == kDav && name == QLatin1String("sync-token")) {
            // This is the token inside a prop; the one that stands directly under multistatus is
            // read by ParseMultistatus into Multistatus::syncToken.
            out->syncToken = r.readElementText().trimmed().toUtf8();
        } else {
            r.skipCurrentElement();
        }
    }
}

// "HTTP/1.1 404 Not Found" -> 404; anything else -> 0.
int StatusCode(const QString& line) {
    const QStringList parts = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The reason phrase may be absent: "HTTP/1.1 200" still has two parts and gives 200. A second
    // part that is no number makes toInt() return 0.
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

void ReadPropstat(QXmlStreamReader& r, const QUrl& base, Response* out) {
    // The status may come after the prop: read the prop aside and keep it only if it is 200.
    Response found;
    int status = 0;
    while (r.readNextStartElement()) {
        if (r.namespaceUri() == kDav && r.name() == QLatin1String("prop")) {
            ReadProp(r, base, &found);
        } else if (r.namespaceUri() == kDav && r.name() == QLatin1String("status")) {
            status = StatusCode(r.readElementText());
        } else {
            r.skipCurrentElement();
        }
    }
    // Integer division lets every 2xx through: 200 / 100 is 2. A 404 gives 4, and a propstat
    // without a status gives 0, so both are dropped.
    if (status / 100 != 2) return;
    // A response may hold several propstats, so this merges instead of assigning: an empty text
    // leaves an earlier one alone, flags are or-ed and lists appended. Calendar data goes by its
    // flag, so that an empty body still counts as received.
    if (!found.etag.isEmpty()) out->etag = found.etag;
    if (found.hasCalendarData) {
        out->calendarData = found.calendarData;
        out->hasCalendarData = true;
    }
    if (!found.displayName.isEmpty()) out->displayName = found.displayName;
    out->isCollection |= found.isCollection;
    out->isCalendar |= found.isCalendar;
    if (found.hasComponentSet) {
        out->hasComponentSet = true;
        out->components << found.components;
    }
    out->reports << found.reports;
    if (!found.currentUserPrincipal.isEmpty()) {
        out->currentUserPrincipal = found.currentUserPrincipal;
    }
    out->calendarHomeSet << found.calendarHomeSet;
    if (!found.syncToken.isEmpty()) out->syncToken = found.syncToken;
}

Response ReadResponse(QXmlStreamReader& r, const QUrl& base) {
    Response out;
    while (r.readNextStartElement()) {
        if (r.namespaceUri() != kDav) {
            r.skipCurrentElement();
        } else if (r.name() == QLatin1String("href")) {
            out.href = CanonicalHref(base, r.readElementText().trimmed());
        } else if (r.name() == QLatin1String("status")) {
            // Only a status directly under the response lands here; those of its propstats are
            // used up in ReadPropstat, so this stays 0 for an ordinary item.
            out.status = StatusCode(r.readElementText());
        } else if (r.name() == QLatin1String("propstat")) {
            ReadPropstat(r, base, &out);
        } else {
            r.skipCurrentElement();
        }
    }
    return out;
}

}  // namespace

QByteArray DiscoveryPropfind() {
    return Propfind({{kDav, QStringLiteral("resourcetype")},
                     {kDav, QStringLiteral("current-user-principal")},
                     {kCalDav, QStringLiteral("calendar-home-set")},
                     {kDav, QStringLiteral("displayname")},
                     {kCalDav, QStringLiteral("supported-calendar-component-set")},
                     {kDav, QStringLiteral("supported-report-set")}});
}

QByteArray CollectionsPropfind() {
    // Leaves out the principal and the home set that DiscoveryPropfind asks for, since they help
    // to find collections and do not describe one.
    return Propfind({{kDav, QStringLiteral("resourcetype")},
                     {kDav, QStringLiteral("displayname")},
                     {kCalDav, QStringLiteral("supported-calendar-component-set")},
                     {kDav, QStringLiteral("supported-report-set")}});
}

QByteArray EtagPropfind() {
    return Propfind({{kDav, QStringLiteral("getetag")}});
}

QByteArray SyncTokenPropfind() {
    return Propfind({{kDav, QStringLiteral("sync-token")}});
}

QByteArray MkCalendarBody(const QString& displayName) {
    return Body(kCalDav, QStringLiteral("mkcalendar"), [&](QXmlStreamWriter& w) {
        w.writeStartElement(kDav, QStringLiteral("set"));
        w.writeStartElement(kDav, QStringLiteral("prop"));
        w.writeTextElement(kDav, QStringLiteral("displayname"), displayName);
        w.writeStartElement(kCalDav, QStringLiteral("supported-calendar-component-set"));
        w.writeEmptyElement(kCalDav, QStringLiteral("comp"));
        // The empty element's tag stays open until the next write, so the attribute still goes on
        // comp. It closes itself: the three end calls below are for the component set, prop and
        // set.
        w.writeAttribute(QStringLiteral("name"), QStringLiteral("VTODO"));
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    });
}

QByteArray SyncCollectionBody(const QByteArray& token) {
    return Body(kDav, QStringLiteral("sync-collection"), [&](QXmlStreamWriter& w) {
        // An empty token still writes its element, which asks the server for an initial sync.
        // Level 1 limits the report to the collection's direct members.
        w.writeTextElement(kDav, QStringLiteral("sync-token"), QString::fromUtf8(token));
        w.writeTextElement(kDav, QStringLiteral("sync-level"), QStringLiteral("1"));
        WriteEtagProp(w, false);
    });
}

namespace {

QByteArray TodoQuery(bool withData) {
    return Body(kCalDav, QStringLiteral("calendar-query"), [&](QXmlStreamWriter& w) {
        WriteEtagProp(w, withData);
        w.writeStartElement(kCalDav, QStringLiteral("filter"));
        w.writeStartElement(kCalDav, QStringLiteral("comp-filter"));
        w.writeAttribute(QStringLiteral("name"), QStringLiteral("VCALENDAR"));
        // The inner filter sits within the VCALENDAR one, so an object matches when its calendar
        // holds a VTODO. Being empty it needs no end call; the two below close the outer
        // comp-filter and filter.
        w.writeEmptyElement(kCalDav, QStringLiteral("comp-filter"));
        w.writeAttribute(QStringLiteral("name"), QStringLiteral("VTODO"));
        w.writeEndElement();
        w.writeEndElement();
    });
}

}  // namespace

QByteArray EtagQueryBody() {
    return TodoQuery(false);
}

QByteArray TaskQueryBody() {
    return TodoQuery(true);
}

QByteArray MultigetBody(const QStringList& hrefs) {
    return Body(kCalDav, QStringLiteral("calendar-multiget"), [&](QXmlStreamWriter& w) {
        WriteEtagProp(w, true);
        // The hrefs go out in the order and form given, with the writer escaping characters such
        // as "&" for XML.
        for (const QString& href : hrefs) w.writeTextElement(kDav, QStringLiteral("href"), href);
    });
}

std::optional<Multistatus> ParseMultistatus(const QByteArray& body, const QUrl& requestUrl,
                                            QString* error) {
    QXmlStreamReader r(body);
    // An empty or malformed body leaves a reader error to report; well-formed XML with another
    // root does not, hence the fixed text.
    if (!r.readNextStartElement() || r.namespaceUri() != kDav ||
        r.name() != QLatin1String("multistatus")) {
        *error = r.hasError() ? r.errorString() : QStringLiteral("not a multistatus");
        return std::nullopt;
    }
    Multistatus out;
    // Put through the same function as the response hrefs, so the two compare equal even if the
    // server answers with a full URL or other percent-encoding.
    const QString self = CanonicalHref(requestUrl, requestUrl.path(QUrl::FullyEncoded));
    while (r.readNextStartElement()) {
        if (r.namespaceUri() == kDav && r.name() == QLatin1String("response")) {
            Response response = ReadResponse(r, requestUrl);
            // Both conditions are needed: a 507 on some other href is that item's own failure and
            // stays among the responses.
            if (response.status == 507 && response.href == self) {
                out.truncated = true;
            } else {
                out.responses << std::move(response);
            }
        } else if (r.namespaceUri() == kDav && r.name() == QLatin1String("sync-token")) {
            out.syncToken = r.readElementText().trimmed().toUtf8();
        } else {
            r.skipCurrentElement();
        }
    }
    // The loop ends the same way at the closing tag and at an XML error. Without this check an
    // answer cut off after 10 of 50 responses would pass for a complete one.
    if (r.hasError()) {
        *error = r.errorString();
        return std::nullopt;
    }
    return out;
}

bool NamesPrecondition(const QByteArray& body, const QString& name, const QString& ns) {
    QXmlStreamReader r(body);
    if (!r.readNextStartElement() || r.namespaceUri() != kDav ||
        r.name() != QLatin1String("error")) {
        return false;
    }
    while (r.readNextStartElement()) {
        // Only direct children of the error element are compared, and the first match settles it
        // without reading the rest. A body that cannot be parsed, or has another root, names
        // nothing.
        if (r.namespaceUri() == ns && r.name() == name) return true;
        r.skipCurrentElement();
    }
    return false;
}

QString CanonicalHref(const QUrl& base, const QString& href) {
    // With a base path of "/cal/", both "a%7Eb.ics" and "/cal/a~b.ics" end as "/cal/a~b.ics". Only
    // the path is carried on, so scheme, host, query and fragment play no part in comparisons.
    const QUrl resolved = base.resolved(QUrl(href, QUrl::TolerantMode));
    // Decoding first makes "%7e", "%7E" and "~" one form; QUrl then encodes what must be.
    QUrl canonical;
    canonical.setPath(resolved.path(QUrl::FullyDecoded), QUrl::DecodedMode);
    return canonical.path(QUrl::FullyEncoded);
}

}  // namespace DavXml
