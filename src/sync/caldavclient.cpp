/*
 * Talks CalDAV to a server through asynchronous calls that report to callbacks. An operation
 * builds a Request; Send checks its URL and queues it, SendWaiting passes queued ones to Dispatch
 * while fewer than kMaxInFlight are out, and Finish turns the reply into an Answer or sends a
 * redirect through Send again. Operations that expect a multistatus go through AskMultistatus,
 * which parses the body before their own callback reads it. Discovery chains such requests from a
 * URL to a home set and its calendars; sync-collection chains them by token until an answer is no
 * longer truncated.
 */
#include "sync/caldavclient.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHostAddress>
#include <QMap>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QUuid>

namespace {

const QByteArray kXml = QByteArrayLiteral("application/xml; charset=utf-8");
// The dynamic property on a reply that carries the fingerprint of a refused certificate from the
// sslErrors handler in Dispatch to Finish, which puts it into the error.
const char* const kRefusedCertificate = "quondaRefusedCertificate";

// A URL as it may travel: never with a user or password in it, nor a fragment.
QUrl Bare(QUrl url) {
    url.setUserInfo(QString());
    url.setFragment(QString());
    return url;
}

// Brings a pin to the form Sha256Fingerprint gives, as the lookup in Dispatch compares bytes:
// "AB:12" becomes "ab12".
QByteArray NormalisedPin(QByteArray pin) {
    pin = pin.toLower();
    pin.replace(':', QByteArray());
    return pin.trimmed();
}

DavError Error(DavError::Kind kind, const QString& message, int httpStatus = 0) {
    DavError error;
    error.kind = kind;
    error.message = message;
    error.httpStatus = httpStatus;
    return error;
}

// Asked only when no HTTP status arrived; an answer with a status goes to KindOfStatus instead.
// The kind chosen matters to discovery too: TryNext goes on to another URL after Protocol, but not
// after Timeout or Network.
DavError::Kind KindOfNetworkError(QNetworkReply::NetworkError code) {
    switch (code) {
        case QNetworkReply::OperationCanceledError:  // what the transfer timeout ends a reply with
        case QNetworkReply::TimeoutError:
            return DavError::Timeout;
        case QNetworkReply::SslHandshakeFailedError:
            return DavError::CertificateRefused;
        case QNetworkReply::AuthenticationRequiredError:
            return DavError::LoginRefused;
        case QNetworkReply::ProtocolFailure:
        case QNetworkReply::ProtocolUnknownError:
        case QNetworkReply::ProtocolInvalidOperationError:
            return DavError::Protocol;
        default:
            return DavError::Network;
    }
}

// The other 3xx codes are not followed: a 304, say, falls through to the check for 2xx in Finish
// and is reported as a Server error.
bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

// Appends to out, so several files can be gathered in one list. On failure out is left as it was
// and error says why; on success error is not touched.
bool LoadCaFile(const QString& path, QList<QSslCertificate>* out, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll());
    // Checked before the empty list, so that a read that broke off is reported as such and not as
    // a file without certificates.
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    if (certificates.isEmpty()) {
        *error = QStringLiteral("no PEM certificate in %1").arg(path);
        return false;
    }
    *out << certificates;
    return true;
}

// The body is needed because 403 and 409 stand for several refusals: only the precondition element
// named in it tells an outdated sync token or a UID already in use from a plain refusal, which
// stays Server.
DavError::Kind CalDavClient::KindOfStatus(int status, const QByteArray& body) {
    switch (status) {
        case 401:
            return DavError::LoginRefused;
        case 404:
        case 410:
            return DavError::NotFound;
        case 412:
            return DavError::PreconditionFailed;
        case 403:
        case 409:
            if (DavXml::NamesPrecondition(body, QStringLiteral("valid-sync-token")))
                return DavError::SyncTokenInvalid;
            if (DavXml::NamesPrecondition(body, QStringLiteral("no-uid-conflict"), DavXml::kCalDav))
                return DavError::UidConflict;
            return DavError::Server;
        default:
            return DavError::Server;
    }
}

// Gone needs an explicit 404 or 410. Present needs an ETag as well as a good status, where 0
// counts as good: 200 with an ETag is Present, 200 without one is Unseen, and so is a 500. An item
// that merely could not be read is thus not taken for a deleted one.
SyncChanges::Fate SyncChanges::FateOf(const Member& member) {
    if (member.status == 404 || member.status == 410) return Gone;
    if ((member.status == 0 || member.status / 100 == 2) && !member.etag.isEmpty()) return Present;
    return Unseen;
}

// What one SyncCollection call gathers over its rounds. Each round's callback holds it through a
// shared pointer, so it lives until the last answer has been dealt with.
struct CalDavClient::SyncProgress {
    SyncChanges changes;
    int rounds = 0;
};

CalDavClient::CalDavClient(DavSettings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)) {
    for (const QByteArray& pin : m_settings.pinnedSha256) m_pins << NormalisedPin(pin);
    // Multiget advances by this number, so a batch of 0 would never get past the first item.
    m_settings.multigetBatch = std::max(1, m_settings.multigetBatch);
    m_tls = QSslConfiguration::defaultConfiguration();
    // The extra authorities join those of the default configuration; they do not replace them.
    if (!m_settings.caCertificates.isEmpty()) m_tls.addCaCertificates(m_settings.caCertificates);
}

// Takes scheme, host and port from collection and the whole path from href, so href must be an
// absolute path, not a name relative to the collection. The query is dropped with the old path.
QUrl CalDavClient::ItemUrl(const QUrl& collection, const QString& href) {
    QUrl url = Bare(collection);
    url.setQuery(QString());
    // The href arrives percent-encoded. Tolerant mode keeps "a%20b" as one escaped space, where
    // the default mode would escape the percent sign again and name another item.
    url.setPath(href, QUrl::TolerantMode);
    return url;
}

QByteArray CalDavClient::Sha256Fingerprint(const QSslCertificate& certificate) {
    return certificate.digest(QCryptographicHash::Sha256).toHex();
}

QString CalDavClient::ReadableFingerprint(const QByteArray& hex) {
    QStringList pairs;
    // Steps through whole pairs only: "ab12" gives "AB:12", and an odd digit at the end would be
    // left out.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
        pairs << QString::fromLatin1(hex.mid(i, 2)).toUpper();
    return pairs.join(QLatin1Char(':'));
}

// Judges by the host as written, without a name lookup: "localhost" or a literal loopback address
// counts. Any other name gives a null QHostAddress and so counts as another machine, even if it
// would resolve to this one.
bool CalDavClient::IsLoopback(const QUrl& url) {
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Queues call on this object's event loop, so that an operation refused at once still answers
// after it has returned, as one that went to the network does. If this client is destroyed first,
// the call is dropped.
void CalDavClient::Later(std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

// The one way to the network: every operation and every followed redirect passes these checks
// before Dispatch. A refusal is reported through Later, not from inside this call.
void CalDavClient::Send(Request request, AnswerCallback done) {
    request.url = Bare(request.url);
    const QString scheme = request.url.scheme().toLower();
    const bool https = scheme == QLatin1String("https");
    if (!https && scheme != QLatin1String("http")) {
        Later([done, url = request.url] {
            done({Error(DavError::Protocol,
                        QStringLiteral("not an http(s) URL: %1").arg(url.toDisplayString())),
                  {},
                  {},
                  url});
        });
        return;
    }
    const bool plainToOtherMachine = !https && !IsLoopback(request.url);
    // A user name alone counts too, since Dispatch sends the Authorization header as soon as
    // either part is set.
    const bool withPassword = !m_settings.user.isEmpty() || !m_settings.password.isEmpty();
    // Plain HTTP to another machine needs allowPlainHttp and empty credentials, both. Loopback is
    // exempt, so a server on this machine may be used over HTTP with a password.
    if (plainToOtherMachine && (!m_settings.allowPlainHttp || withPassword)) {
        const QString why = m_settings.allowPlainHttp
                                ? QStringLiteral("a password is never sent over plain HTTP: %1")
                                : QStringLiteral("plain HTTP to another machine: %1");
        Later([done, url = request.url, why] {
            done({Error(DavError::PlainHttpRefused, why.arg(url.toDisplayString())), {}, {}, url});
        });
        return;
    }

    // The transfer timeout runs from the moment a reply is made: a request that waited behind
    // many others for a connection would time out unsent. So no more are made than go out.
    m_waiting.push_back({std::move(request), std::move(done)});
    SendWaiting();
}

// Runs after each new request and each finished reply, which together keep the queue moving.
// Dispatch raises m_inFlight, which ends the loop; requests leave in the order they came.
void CalDavClient::SendWaiting() {
    while (m_inFlight < kMaxInFlight && !m_waiting.empty()) {
        auto [request, done] = std::move(m_waiting.front());
        m_waiting.pop_front();
        Dispatch(std::move(request), std::move(done));
    }
}

void CalDavClient::Dispatch(Request request, AnswerCallback done) {
    QNetworkRequest net(request.url);
    // Finish follows redirects itself, through Send. If Qt followed them, the target would pass
    // neither the URL checks nor the count of redirects left.
    net.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::ManualRedirectPolicy);
    // Put and Remove base their preconditions on ETags read earlier, and a cached answer could
    // supply an outdated one.
    net.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    net.setTransferTimeout(m_settings.timeoutMs);
    if (request.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        net.setSslConfiguration(m_tls);
    }
    if (!m_settings.user.isEmpty() || !m_settings.password.isEmpty()) {
        // Sent with the first request: waiting for a 401 would double every round trip.
        const QByteArray pair = m_settings.user.toUtf8() + ':' + m_settings.password.toUtf8();
        net.setRawHeader("Authorization", "Basic " + pair.toBase64());
    }
    if (!request.contentType.isEmpty()) {
        net.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    }
    // Raw headers go out as given; Depth and the If-Match and If-None-Match conditions travel this
    // way.
    for (const auto& [name, value] : request.headers) net.setRawHeader(name, value);

    QNetworkReply* reply = m_network.sendCustomRequest(net, request.verb, request.body);
    ++m_inFlight;
    // Emitted only when Qt's own verification found errors. Unless the handler calls
    // ignoreSslErrors before it returns, the handshake fails, and the reply finishes without an
    // HTTP status.
    connect(reply, &QNetworkReply::sslErrors, this, [this, reply](const QList<QSslError>& errors) {
        QSslCertificate peer = reply->sslConfiguration().peerCertificate();
        // The reply's configuration may not hold the peer's certificate yet; the first error then
        // names the one it is about.
        if (peer.isNull() && !errors.isEmpty()) peer = errors.first().certificate();
        const QByteArray fingerprint = Sha256Fingerprint(peer);
        // A pin is the user's word for this very certificate, whoever signed it.
        if (!peer.isNull() && m_pins.contains(fingerprint)) {
            reply->ignoreSslErrors();
            return;
        }
        reply->setProperty(kRefusedCertificate, fingerprint);
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, request = std::move(request), done = std::move(done)]() {
                // Deletion waits for the event loop, so Finish can still read the reply below.
                reply->deleteLater();
                // Lowered before SendWaiting, which would otherwise count this finished reply as
                // still out and leave its place empty.
                --m_inFlight;
                // Before the answer's callback, which may end this client.
                SendWaiting();
                Finish(reply, request, done);
            });
}

// Turns a finished reply into one call of done, or into a new Send for a redirect. done may
// destroy this client, so nothing here uses a member after calling it; keep it the last step on
// every path. The request comes by value because a redirect changes its URL and count.
void CalDavClient::Finish(QNetworkReply* reply, Request request, const AnswerCallback& done) {
    Answer answer;
    answer.url = request.url;
    if (reply->isOpen()) answer.body = reply->readAll();
    answer.etag = reply->rawHeader("ETag");
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;

    // Only a missing status makes this a network failure. Qt reports an error for a 401 or 404 as
    // well, but those have a status and are judged further down, with their body.
    if (status == 0) {
        answer.error = Error(KindOfNetworkError(reply->error()), reply->errorString());
        if (answer.error.kind == DavError::CertificateRefused) {
            answer.error.certificateSha256 = reply->property(kRefusedCertificate).toByteArray();
        }
        done(answer);
        return;
    }
    // A redirect on a request that does not ask to follow it goes on to the check for 2xx and ends
    // as an error carrying its status.
    if (IsRedirect(status) && request.followRedirects) {
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (target.isEmpty() || request.redirectsLeft <= 0) {
            answer.error = Error(DavError::Server, QStringLiteral("too many redirects"), status);
            done(answer);
            return;
        }
        // The target passes the same checks as the first URL: no way around them by a redirect.
        request.url = request.url.resolved(target);
        --request.redirectsLeft;
        // Verb, body and headers stay the same, so a PROPFIND remains a PROPFIND with its Depth.
        // The request joins the end of the queue and may wait there for others.
        Send(std::move(request), done);
        return;
    }
    if (status / 100 != 2) {
        const QString reason =
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        answer.error =
            Error(KindOfStatus(status, answer.body),
                  QStringLiteral("%1 %2: %3 %4")
                      .arg(QString::fromLatin1(request.verb), request.url.toDisplayString(),
                           QString::number(status), reason),
                  status);
    }
    done(answer);
}

void CalDavClient::AskMultistatus(Request request, const QByteArray& depth,
                                  MultistatusCallback done) {
    // Xandikos refuses a body without an XML content type (415), a REPORT too.
    request.contentType = kXml;
    request.headers.append({QByteArrayLiteral("Depth"), depth});
    // Calls done once, with an empty multistatus whenever there is an error, which callers such as
    // Query rely on. The URL handed over is the one that answered, after any redirects, and the
    // hrefs in the body are to be read against it.
    Send(std::move(request), [done = std::move(done)](const Answer& answer) {
        if (!answer.error.ok()) {
            done(answer.error, {}, answer.url);
            return;
        }
        QString why;
        const std::optional<DavXml::Multistatus> status =
            DavXml::ParseMultistatus(answer.body, answer.url, &why);
        // A 2xx with a body that is no multistatus, such as an ordinary web page, becomes a
        // Protocol error, after which discovery still tries its next URL.
        if (!status) {
            done(Error(DavError::Protocol,
                       QStringLiteral("%1: %2").arg(answer.url.toDisplayString(), why)),
                 {}, answer.url);
            return;
        }
        done(DavError(), *status, answer.url);
    });
}

// Discovery ---------------------------------------------------------------------------------

namespace {

CollectionInfo InfoOf(const DavXml::Response& response, const QUrl& base) {
    CollectionInfo info;
    info.url = CalDavClient::ItemUrl(base, response.href);
    info.displayName = response.displayName;
    // A calendar that names no components takes them all.
    info.holdsTasks = !response.hasComponentSet ||
                      response.components.contains(QStringLiteral("VTODO"), Qt::CaseInsensitive);
    // Taken from the reports the server lists for this collection; when the answer lists none, the
    // flag stays false.
    info.offersSyncCollection = response.reports.contains(QStringLiteral("sync-collection"));
    return info;
}

// The answer about the URL asked itself, wherever the server placed it among the responses.
const DavXml::Response* Own(const DavXml::Multistatus& status, const QUrl& url) {
    // Canonical on both sides, so that two spellings of one path compare equal. The result points
    // into status and must not outlive it; it is null only when there are no responses at all.
    const QString self = DavXml::CanonicalHref(url, url.path(QUrl::FullyEncoded));
    for (const DavXml::Response& r : status.responses) {
        if (r.href == self) return &r;
    }
    // A server may answer for the path with or without its last slash.
    return status.responses.isEmpty() ? nullptr : &status.responses.first();
}

// Worth asking another candidate URL after this failure: not when the server refused the
// login, the certificate or the connection, which the next URL would meet again.
bool TryNext(const DavError& error) {
    // These three concern the path that was asked. A web server that answers PROPFIND with 405,
    // for instance, gives Server, and the other candidate may still lead to the calendars.
    return error.kind == DavError::NotFound || error.kind == DavError::Server ||
           error.kind == DavError::Protocol;
}

}  // namespace

// Reports the calendars found and, where known, the home set in which MakeCalendar can add one.
// Both candidates are on the given host: a bare server is asked at the well-known path first, a
// URL with a path at that path first.
void CalDavClient::Discover(const QUrl& url, DiscoverCallback done) {
    const QUrl given = Bare(url);
    QUrl wellKnown = given.resolved(QUrl(QStringLiteral("/.well-known/caldav")));
    wellKnown.setQuery(QString());
    const bool root = given.path().isEmpty() || given.path() == QLatin1String("/");
    // The well-known path is the standard start from a bare server; the URL itself first
    // otherwise, as it may be the collection or principal itself.
    const QList<QUrl> candidates =
        root ? QList<QUrl>{wellKnown, given} : QList<QUrl>{given, wellKnown};
    Probe(candidates, 0, std::move(done));
}

// Asks one candidate and goes by what it turns out to be, in this order: a calendar, a resource
// that names its home set, one that names only the principal. If it is none of these, or failed in
// a way TryNext accepts, the next candidate is asked, until the list is used up.
void CalDavClient::Probe(const QList<QUrl>& candidates, int index, DiscoverCallback done) {
    Request request{"PROPFIND", candidates[index], DavXml::DiscoveryPropfind()};
    request.followRedirects = true;
    AskMultistatus(
        std::move(request), "0",
        [this, candidates, index, done](const DavError& error, const DavXml::Multistatus& status,
                                        const QUrl& answered) {
            const bool more = index + 1 < candidates.size();
            if (!error.ok()) {
                if (more && TryNext(error)) {
                    Probe(candidates, index + 1, done);
                } else {
                    done(error, {}, {});
                }
                return;
            }
            const DavXml::Response* own = Own(status, answered);
            // A URL that is itself a calendar gives just that one, not its neighbours in the home.
            // What follows only looks for the home set, in the same answer or else at the
            // principal.
            if (own && own->isCalendar) {
                const QList<CollectionInfo> found{InfoOf(*own, answered)};
                if (!own->calendarHomeSet.isEmpty()) {
                    done({}, found, ItemUrl(answered, own->calendarHomeSet.first()));
                    return;
                }
                if (own->currentUserPrincipal.isEmpty()) {
                    done({}, found, {});
                    return;
                }
                // The home set only helps to make a collection later: its absence is no failure.
                Request ask{"PROPFIND", ItemUrl(answered, own->currentUserPrincipal),
                            DavXml::DiscoveryPropfind()};
                ask.followRedirects = true;
                AskMultistatus(
                    std::move(ask), "0",
                    [found, done](const DavError& e, const DavXml::Multistatus& s, const QUrl& at) {
                        const DavXml::Response* principal = Own(s, at);
                        const bool home =
                            e.ok() && principal && !principal->calendarHomeSet.isEmpty();
                        // No error is passed on even if the principal could not be read: the
                        // calendar was found, and the empty URL says that the home set is unknown.
                        done({}, found,
                             home ? ItemUrl(at, principal->calendarHomeSet.first()) : QUrl());
                    });
                return;
            }
            if (own && !own->calendarHomeSet.isEmpty()) {
                ListHome(ItemUrl(answered, own->calendarHomeSet.first()), done);
            } else if (own && !own->currentUserPrincipal.isEmpty()) {
                FindHomeThenList(ItemUrl(answered, own->currentUserPrincipal), done);
            } else if (more) {
                // A proper answer that names neither home nor principal is no dead end while a
                // candidate remains.
                Probe(candidates, index + 1, done);
            } else {
                done(Error(DavError::Protocol,
                           QStringLiteral("no CalDAV principal at %1").arg(answered.toString())),
                     {}, {});
            }
        });
}

// The middle step of discovery, from the principal to its home set. A missing home set is an error
// here, unlike in Probe once a calendar is found, because there would be nothing to list.
void CalDavClient::FindHomeThenList(const QUrl& principal, DiscoverCallback done) {
    Request request{"PROPFIND", principal, DavXml::DiscoveryPropfind()};
    request.followRedirects = true;
    AskMultistatus(
        std::move(request), "0",
        [this, done](const DavError& error, const DavXml::Multistatus& status,
                     const QUrl& answered) {
            if (!error.ok()) {
                done(error, {}, {});
                return;
            }
            const DavXml::Response* own = Own(status, answered);
            if (!own || own->calendarHomeSet.isEmpty()) {
                done(Error(DavError::Protocol,
                           QStringLiteral("no calendar home set at %1").arg(answered.toString())),
                     {}, {});
                return;
            }
            // A principal may name several home sets; discovery uses the first.
            ListHome(ItemUrl(answered, own->calendarHomeSet.first()), done);
        });
}

// Depth 1 returns the home itself along with its direct children, so the home is filtered out by
// its href. A home without calendars gives an empty list and no error, and its URL is still handed
// over, so that a first calendar can be made there.
void CalDavClient::ListHome(const QUrl& home, DiscoverCallback done) {
    Request request{"PROPFIND", home, DavXml::CollectionsPropfind()};
    request.followRedirects = true;
    AskMultistatus(
        std::move(request), "1",
        [done](const DavError& error, const DavXml::Multistatus& status, const QUrl& answered) {
            if (!error.ok()) {
                done(error, {}, {});
                return;
            }
            const QString self = DavXml::CanonicalHref(answered, answered.path(QUrl::FullyEncoded));
            QList<CollectionInfo> found;
            // By resource type: a schedule outbox in the home claims VTODO among its
            // components (Xandikos) but is no list.
            for (const DavXml::Response& r : status.responses) {
                if (r.isCalendar && r.href != self) found << InfoOf(r, answered);
            }
            done({}, found, answered);
        });
}

void CalDavClient::MakeCalendar(const QUrl& homeSet, const QString& displayName, UrlCallback done) {
    QString path = homeSet.path(QUrl::FullyEncoded);
    // Without the slash the new name would run into the last segment: "/cal/home" and "1f" would
    // give "/cal/home1f", beside the home and not inside it.
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    // A random name: the display name may hold anything, and two devices making one at the
    // same moment must not write into each other's.
    const QUrl url =
        ItemUrl(homeSet, path + QUuid::createUuid().toString(QUuid::WithoutBraces) + '/');
    Request request{"MKCALENDAR", url, DavXml::MkCalendarBody(displayName), kXml};
    // Goes straight to Send, since success is told by the status alone and no multistatus need
    // follow.
    Send(std::move(request), [done](const Answer& answer) {
        done(answer.error, answer.error.ok() ? answer.url : QUrl());
    });
}

// Fetching ----------------------------------------------------------------------------------

void CalDavClient::SyncCollection(const QUrl& collection, const QByteArray& token,
                                  SyncCallback done) {
    // Each call starts with its own progress, so calls running side by side do not mix their
    // members or rounds.
    SyncFrom(collection, token, std::make_shared<SyncProgress>(), std::move(done));
}

// One round: asks for the changes since token, adds them to progress and, if the answer was
// truncated, calls itself with the token that answer gave. done runs once, after the last round or
// at the first failure.
void CalDavClient::SyncFrom(const QUrl& collection, const QByteArray& token,
                            std::shared_ptr<SyncProgress> progress, SyncCallback done) {
    Request request{"REPORT", collection, DavXml::SyncCollectionBody(token)};
    AskMultistatus(
        std::move(request), "0",
        [this, collection, token, progress, done](
            const DavError& error, const DavXml::Multistatus& status, const QUrl& answered) {
            if (!error.ok()) {
                done(error, {});
                return;
            }
            const QString self = DavXml::CanonicalHref(answered, answered.path(QUrl::FullyEncoded));
            for (const DavXml::Response& r : status.responses) {
                if (r.href == self) continue;
                // Keyed by href, so an item that changes again between two rounds ends with its
                // latest state.
                progress->changes.members[r.href] = SyncChanges::Member{r.etag, r.status};
            }
            // Needed in either case: a truncated answer continues from this token, and a complete
            // one hands it to the caller for the next sync.
            if (status.syncToken.isEmpty()) {
                done(Error(DavError::Protocol, QStringLiteral("no sync-token in the answer")), {});
                return;
            }
            if (status.truncated) {
                // A truncated answer that does not move the token on would loop for ever.
                if (status.syncToken == token || ++progress->rounds > 1000) {
                    done(Error(DavError::Protocol,
                               QStringLiteral("a truncated sync-collection that never ends")),
                         {});
                    return;
                }
                SyncFrom(collection, status.syncToken, progress, done);
                return;
            }
            // The token is stored only with the complete set of members. A failure in a later
            // round hands over empty changes, so a caller cannot move on to a token whose changes
            // it did not receive.
            progress->changes.token = status.syncToken;
            done({}, progress->changes);
        });
}

void CalDavClient::CurrentToken(const QUrl& collection, TokenCallback done) {
    AskMultistatus(
        Request{"PROPFIND", collection, DavXml::SyncTokenPropfind()}, "0",
        [done](const DavError& error, const DavXml::Multistatus& status, const QUrl& answered) {
            const DavXml::Response* own = Own(status, answered);
            // An empty token without an error means that the server answered but named none.
            done(error, error.ok() && own ? own->syncToken : QByteArray());
        });
}

void CalDavClient::ListEtags(const QUrl& collection, ItemsCallback done) {
    Query(collection, false, std::move(done));
}

void CalDavClient::FetchAll(const QUrl& collection, ItemsCallback done) {
    Query(collection, true, std::move(done));
}

// Serves both listings: with data each item brings its calendar object, without it just href and
// ETag.
void CalDavClient::Query(const QUrl& collection, bool withData, ItemsCallback done) {
    Request request{"REPORT", collection,
                    withData ? DavXml::TaskQueryBody() : DavXml::EtagQueryBody()};
    AskMultistatus(std::move(request), "1",
                   [done, withData](const DavError& error, const DavXml::Multistatus& status,
                                    const QUrl& answered) {
                       const QString self =
                           DavXml::CanonicalHref(answered, answered.path(QUrl::FullyEncoded));
                       QList<DavItem> items;
                       for (const DavXml::Response& r : status.responses) {
                           // The collection itself is no item, and an entry without an ETag could
                           // not later be replaced under a condition: Put would take the empty
                           // ETag for a new item.
                           if (r.href == self || r.etag.isEmpty()) continue;
                           if (withData && !r.hasCalendarData) continue;
                           items << DavItem{r.href, r.etag, r.calendarData};
                       }
                       done(error, items);
                   });
}

// Fetches the named items in batches sent side by side and answers once for all. With a batch of
// 50, 120 hrefs make requests of 50, 50 and 20. The items come in the order the answers arrive,
// not in that of hrefs.
void CalDavClient::Multiget(const QUrl& collection, const QStringList& hrefs, ItemsCallback done) {
    if (hrefs.isEmpty()) {
        Later([done] { done({}, {}); });
        return;
    }
    struct Gathering {
        QList<DavItem> items;
        int waiting = 0;
        bool failed = false;
    };
    auto gathering = std::make_shared<Gathering>();
    for (int first = 0; first < hrefs.size(); first += m_settings.multigetBatch) {
        // Answers come only through the event loop, after this loop has ended, so the count cannot
        // fall to 0 while batches are still being added.
        ++gathering->waiting;
        Request request{"REPORT", collection,
                        DavXml::MultigetBody(hrefs.mid(first, m_settings.multigetBatch))};
        AskMultistatus(std::move(request), "1",
                       [gathering, done](const DavError& error, const DavXml::Multistatus& status,
                                         const QUrl&) {
                           --gathering->waiting;
                           // Batches still under way after a failure do answer; they are dropped
                           // here so that done is not called twice.
                           if (gathering->failed) return;
                           if (!error.ok()) {
                               // One answer for the whole call: the first failure.
                               gathering->failed = true;
                               done(error, {});
                               return;
                           }
                           for (const DavXml::Response& r : status.responses) {
                               // An item the server no longer has comes without data and is left
                               // out, so the caller learns of it by its absence.
                               if (r.hasCalendarData) {
                                   gathering->items << DavItem{r.href, r.etag, r.calendarData};
                               }
                           }
                           if (gathering->waiting == 0) done({}, gathering->items);
                       });
    }
}

// Asks for each named item by itself and gives the result in the shape of a sync-collection, so
// that FateOf can judge both alike. The limit in SendWaiting spreads a long list over time.
void CalDavClient::ItemEtags(const QUrl& collection, const QStringList& hrefs, SyncCallback done) {
    if (hrefs.isEmpty()) {
        Later([done] { done({}, {}); });
        return;
    }
    struct Gathering {
        SyncChanges changes;
        int waiting = 0;
        bool failed = false;
    };
    auto gathering = std::make_shared<Gathering>();
    gathering->waiting = hrefs.size();
    for (const QString& href : hrefs) {
        AskMultistatus(
            Request{"PROPFIND", ItemUrl(collection, href), DavXml::EtagPropfind()}, "0",
            [gathering, href, done](const DavError& error, const DavXml::Multistatus& status,
                                    const QUrl&) {
                --gathering->waiting;
                if (gathering->failed) return;
                // Tested before the general failure: for a single item, being absent is a result.
                // It is recorded with its 404 or 410, which FateOf reads as Gone, and the other
                // items carry on.
                if (error.kind == DavError::NotFound) {
                    gathering->changes.members[href] = SyncChanges::Member{{}, error.httpStatus};
                } else if (!error.ok()) {
                    gathering->failed = true;
                    done(error, {});
                    return;
                } else if (status.responses.isEmpty()) {
                    // Nothing read: neither gone nor known, which the caller leaves unseen.
                    gathering->changes.members[href] = SyncChanges::Member{{}, 0};
                } else {
                    // A 207 may carry the item's own 404 inside.
                    const DavXml::Response& own = status.responses.first();
                    // Stored under the href that was asked for, not the one in the response, so
                    // the caller finds its own key again.
                    gathering->changes.members[href] = SyncChanges::Member{own.etag, own.status};
                }
                if (gathering->waiting == 0) done({}, gathering->changes);
            });
    }
}

// Writing -----------------------------------------------------------------------------------

void CalDavClient::Put(const QUrl& itemUrl, const QByteArray& object, const QByteArray& etag,
                       EtagCallback done) {
    Request request{"PUT", itemUrl, object, QByteArrayLiteral("text/calendar; charset=utf-8")};
    // An empty ETag means a new item: the server is to refuse if anything is already stored at
    // that URL. Otherwise only the version with this ETag may be replaced. Either refusal comes
    // back as 412, PreconditionFailed.
    if (etag.isEmpty()) {
        request.headers.append({QByteArrayLiteral("If-None-Match"), QByteArrayLiteral("*")});
    } else {
        request.headers.append({QByteArrayLiteral("If-Match"), etag});
    }
    Send(std::move(request), [this, itemUrl, done](const Answer& answer) {
        // An ETag sent with the answer spares the second request. When that request is needed and
        // fails, done receives its error although the object has already been stored.
        if (!answer.error.ok() || !answer.etag.isEmpty()) {
            done(answer.error, answer.etag);
            return;
        }
        // Some servers change what they store and so send no ETag: ask for the one it has now.
        AskMultistatus(
            Request{"PROPFIND", itemUrl, DavXml::EtagPropfind()}, "0",
            [done](const DavError& error, const DavXml::Multistatus& status, const QUrl&) {
                const QByteArray etag =
                    status.responses.isEmpty() ? QByteArray() : status.responses.first().etag;
                // Reported as an error because an empty ETag handed back as success would make the
                // next Put of this item ask for a new one.
                if (error.ok() && etag.isEmpty()) {
                    done(Error(DavError::Protocol, QStringLiteral("the server gives no ETag")), {});
                    return;
                }
                done(error, etag);
            });
    });
}

// With an ETag only that version is deleted, and a changed item gives PreconditionFailed. With an
// empty one the item is deleted whatever its version. An item already gone comes back as NotFound,
// which is left to the caller to judge.
void CalDavClient::Remove(const QUrl& itemUrl, const QByteArray& etag, DoneCallback done) {
    Request request{"DELETE", itemUrl};
    if (!etag.isEmpty()) request.headers.append({QByteArrayLiteral("If-Match"), etag});
    Send(std::move(request), [done](const Answer& answer) { done(answer.error); });
}

// Leaves scheme, host and any explicit port, so all URLs of one server written alike give the same
// string, with no user or password in it.
QString CalDavClient::ServerOf(const QUrl& url) {
    return url
        .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                  QUrl::RemoveUserInfo)
        .toString();
}
