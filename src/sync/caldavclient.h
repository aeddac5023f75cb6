// CalDavClient: fetches and sends the bytes of a CalDAV task collection over one
// QNetworkAccessManager, on the event loop (every call answers through its callback, never
// waits), with the checks that keep a password and the tasks off untrusted connections.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "sync/davxml.h"

struct DavError {
    enum Kind {
        None,
        Network,             // refused, reset, unreachable, the server gone mid-answer
        Timeout,             // no progress for the client's timeout
        LoginRefused,        // 401: wrong user or password
        CertificateRefused,  // certificateSha256 says which, so the user may choose to trust it
        PlainHttpRefused,    // plain HTTP to another machine, or a password over plain HTTP
        NotFound,
        PreconditionFailed,  // 412: the item changed on the server since its ETag was read
        UidConflict,         // 403 no-uid-conflict: another item of the user's home has the UID
        SyncTokenInvalid,    // the server forgot the token: list the collection instead
        Server,              // any other answer the server refused with
        Protocol,            // an answer this client cannot read
    };
    Kind kind = None;
    int httpStatus = 0;
    QString message;  // details for a log or a tooltip; callers word the user's text by kind
    QByteArray certificateSha256;  // hex, for CertificateRefused

    bool ok() const { return kind == None; }
};

struct DavItem {
    QString href;  // absolute path, percent-encoded
    QByteArray etag;
    QByteArray data;  // the iCalendar object; empty unless fetched
};

// What a sync-collection report says of the members changed since a token.
struct SyncChanges {
    struct Member {
        QByteArray etag;
        int status = 0;  // the response's own status; 0 when it gave properties instead
    };
    enum Fate {
        Present,  // there, with this ETag
        Gone,     // 404 or 410: removed
        Unseen,   // another status, or no ETag: neither gone nor readable now
    };
    std::map<QString, Member> members;  // href -> the latest report of it
    QByteArray token;                   // to ask from next time

    static Fate FateOf(const Member& member);
};

struct CollectionInfo {
    QUrl url;
    QString displayName;
    bool holdsTasks = false;
    bool offersSyncCollection = false;
};

struct DavSettings {
    QString user;
    QString password;  // kept in memory only; sent only over HTTPS or to this machine
    QList<QSslCertificate> caCertificates;  // trusted beside the system's
    QList<QByteArray> pinnedSha256;  // servers' own certificates the user chose to trust (hex)
    bool allowPlainHttp = false;     // plain HTTP to another machine, without a password
    int timeoutMs = 30000;
    int multigetBatch = 100;
};

// Adds the certificates of a PEM file to `out`; false with the reason when there are none.
bool LoadCaFile(const QString& path, QList<QSslCertificate>* out, QString* error);

class CalDavClient : public QObject {
public:
    using DoneCallback = std::function<void(const DavError&)>;
    using DiscoverCallback =
        std::function<void(const DavError&, const QList<CollectionInfo>&, const QUrl& homeSet)>;
    using UrlCallback = std::function<void(const DavError&, const QUrl&)>;
    using SyncCallback = std::function<void(const DavError&, const SyncChanges&)>;
    using ItemsCallback = std::function<void(const DavError&, const QList<DavItem>&)>;
    using EtagCallback = std::function<void(const DavError&, const QByteArray& newEtag)>;
    using TokenCallback = std::function<void(const DavError&, const QByteArray& token)>;

    explicit CalDavClient(DavSettings settings, QObject* parent = nullptr);

    // A server, principal or collection URL -> the user's calendar collections and home set.
    // Given a collection, it alone is listed.
    void Discover(const QUrl& url, DiscoverCallback done);
    // A new collection for tasks under the home set, named displayName.
    void MakeCalendar(const QUrl& homeSet, const QString& displayName, UrlCallback done);
    // What changed since token (empty: everything), with the token to ask from next time.
    // A truncated answer is followed up.
    void SyncCollection(const QUrl& collection, const QByteArray& token, SyncCallback done);
    // The collection's sync token as it is now (DAV:sync-token); empty when it has none.
    void CurrentToken(const QUrl& collection, TokenCallback done);
    // Every VTODO's href and ETag, for servers without sync-collection or after a lost token.
    void ListEtags(const QUrl& collection, ItemsCallback done);
    // Every VTODO with its body in one calendar-query: far quicker than a multiget of most of
    // them on a server that answers a multiget one item at a time (Xandikos).
    void FetchAll(const QUrl& collection, ItemsCallback done);
    // The items at these hrefs with their bodies, in batches sent together. An href the server
    // no longer has is missing from the answer.
    void Multiget(const QUrl& collection, const QStringList& hrefs, ItemsCallback done);
    // What the server holds at each of these hrefs now, asked of each item itself (PROPFIND),
    // as a report of changes would say it: its ETag, or the 404 or 410 it answered. For what a
    // report since a token may never name: an item made and deleted after it.
    void ItemEtags(const QUrl& collection, const QStringList& hrefs, SyncCallback done);
    // Writes object over the item whose ETag is etag, or as a new item when etag is empty;
    // never over a version this client has not seen (PreconditionFailed).
    void Put(const QUrl& itemUrl, const QByteArray& object, const QByteArray& etag,
             EtagCallback done);
    void Remove(const QUrl& itemUrl, const QByteArray& etag, DoneCallback done);

    // The kind of error an HTTP status is, given the answer's body (which may name the
    // precondition that failed).
    static DavError::Kind KindOfStatus(int status, const QByteArray& body);

    // The URL of an item of the collection, from its href.
    static QUrl ItemUrl(const QUrl& collection, const QString& href);
    static QByteArray Sha256Fingerprint(const QSslCertificate& certificate);
    // A fingerprint in hex as `openssl x509 -fingerprint -sha256` prints it (AB:CD:...), for
    // the user to hold against what the server's owner gives.
    static QString ReadableFingerprint(const QByteArray& hex);
    static bool IsLoopback(const QUrl& url);
    // The server of a URL as a message names it: scheme, host and port, no path, no user.
    static QString ServerOf(const QUrl& url);

private:
    struct Answer {
        DavError error;
        QByteArray body;
        QByteArray etag;  // the ETag header
        QUrl url;         // where the answer came from, after redirects
    };
    using AnswerCallback = std::function<void(const Answer&)>;
    struct Request {
        Request(QByteArray verb_, QUrl url_, QByteArray body_ = {}, QByteArray contentType_ = {})
            : verb(std::move(verb_)),
              url(std::move(url_)),
              body(std::move(body_)),
              contentType(std::move(contentType_)) {}
        QByteArray verb;
        QUrl url;
        QByteArray body;
        QByteArray contentType;
        QList<std::pair<QByteArray, QByteArray>> headers;
        bool followRedirects = false;  // only requests that read: a write is never repeated
        int redirectsLeft = 5;
    };

    struct SyncProgress;
    using MultistatusCallback =
        std::function<void(const DavError&, const DavXml::Multistatus&, const QUrl& answeredUrl)>;

    // Refuses what the security rules forbid, queues the rest.
    void Send(Request request, AnswerCallback done);
    void SendWaiting();
    void Dispatch(Request request, AnswerCallback done);
    void Finish(QNetworkReply* reply, Request request, const AnswerCallback& done);
    // Sends a PROPFIND or REPORT and reads its multistatus; an unreadable one is Protocol.
    void AskMultistatus(Request request, const QByteArray& depth, MultistatusCallback done);
    void Later(std::function<void()> call);
    void Probe(const QList<QUrl>& candidates, int index, DiscoverCallback done);
    void FindHomeThenList(const QUrl& principal, DiscoverCallback done);
    void ListHome(const QUrl& home, DiscoverCallback done);
    void Query(const QUrl& collection, bool withData, ItemsCallback done);
    void SyncFrom(const QUrl& collection, const QByteArray& token,
                  std::shared_ptr<SyncProgress> progress, SyncCallback done);

    DavSettings m_settings;
    QList<QByteArray> m_pins;  // lower-case hex without separators
    QSslConfiguration m_tls;
    QNetworkAccessManager m_network;
    // As many as the manager keeps connections to one server.
    static constexpr int kMaxInFlight = 6;
    int m_inFlight = 0;
    std::deque<std::pair<Request, AnswerCallback>> m_waiting;
};
