// A user's home of task collections held in memory, for tests of the sync engine's own paths
// without a server: its own ETags and sync tokens, and the ways servers refuse, fail and
// differ, each caused on purpose. MemoryCollection is one collection of it as the engine sees
// it; it answers on the event loop, as a server's client does.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "sync/taskcollection.h"

class MemoryHome {
public:
    enum class Call { Changes, CurrentToken, ListEtags, FetchAll, Fetch, LookUp, Put, Remove };
    struct Request {
        Call call;
        QString href;      // Put, Remove
        QByteArray etag;   // Put, Remove: If-Match; empty for If-None-Match: *
        QByteArray token;  // Changes
    };
    struct Item {
        QByteArray object;
        QByteArray etag;
        qint64 version = 0;  // when it last changed
        qint64 made = 0;     // when it was made
    };
    struct Collection {
        std::map<QString, Item> items;          // href -> item
        std::map<QString, qint64> removed;      // href -> when it was removed
        std::map<QString, qint64> madeRemoved;  // href -> when the removed item had been made
        qint64 epoch = 1;                       // tokens of another epoch are forgotten
        // Answers a request instead of the collection: an error to give, or nothing to go on.
        std::function<std::optional<DavError>(const Request&)> refuse;
        QSet<QString> leftOutOfFetch;  // missing from a multiget's answer, as some servers do
        int goneStatus = 404;          // how the changes report a removed member
        int removeGoneStatus = 404;    // how a removal of what is gone already is answered
        // The changes name only what differs from the collection as it was at the token, as
        // Xandikos does: an item made and removed since is never named.
        bool onlyDifferences = false;
    };

    // "/home/alice/<name>/": made empty.
    QUrl Make(const QString& name);
    Collection& At(const QUrl& url);
    std::unique_ptr<TaskCollection> Open(const QUrl& url);

    // Another client's writes, as the server takes them.
    QString PutRaw(const QUrl& collection, const QString& name, const QByteArray& object);
    void ReplaceRaw(const QUrl& collection, const QString& href, const QByteArray& object);
    void RemoveRaw(const QUrl& collection, const QString& href);
    // The tokens handed out so far are no longer known.
    void ForgetTokens(const QUrl& collection) { ++At(collection).epoch; }

    bool uidUniqueAcrossHome = false;  // some servers keep a UID unique in the whole home
    std::vector<Request> log;          // every request, in order
    int Writes() const;                // the puts and removals asked for

private:
    friend class MemoryCollection;
    QByteArray Token(const Collection& c) const;
    QByteArray NewEtag() { return "\"m" + QByteArray::number(++m_version) + "\""; }
    bool UidTakenElsewhere(const QUrl& collection, const QString& href, const QByteArray& uid);

    std::map<QString, Collection> m_collections;  // by path
    qint64 m_version = 0;
};

class MemoryCollection : public TaskCollection {
public:
    MemoryCollection(MemoryHome& home, QUrl url) : m_home(home), m_url(std::move(url)) {}

    QUrl Url() const override { return m_url; }
    void Changes(const QByteArray& token, ChangesCallback done) override;
    void CurrentToken(TokenCallback done) override;
    void ListEtags(ItemsCallback done) override;
    void FetchAll(ItemsCallback done) override;
    void Fetch(const QStringList& hrefs, ItemsCallback done) override;
    void LookUp(const QStringList& hrefs, ChangesCallback done) override;
    void Put(const QString& href, const QByteArray& object, const QByteArray& etag,
             EtagCallback done) override;
    void Remove(const QString& href, const QByteArray& etag, DoneCallback done) override;

private:
    // Logs the request and asks the collection's refuse hook.
    std::optional<DavError> Ask(MemoryHome::Request request);
    void Later(std::function<void()> answer);
    QList<DavItem> Tasks(bool withData);

    MemoryHome& m_home;
    QUrl m_url;
    QObject m_context;  // answers still queued die with the collection
};

// Errors as the CalDAV client gives them.
DavError HttpError(int status, DavError::Kind kind);
