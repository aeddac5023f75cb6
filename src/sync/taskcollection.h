// TaskCollection: what the sync engine asks of the one task collection a list is linked to,
// and nothing of how it is reached. CalDavCollection answers over CalDAV; the engine's tests
// answer from memory. Every call answers through its callback, on the event loop, never at once.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

#include "sync/caldavclient.h"

class TaskCollection {
public:
    using DoneCallback = std::function<void(const DavError&)>;
    using ChangesCallback = std::function<void(const DavError&, const SyncChanges&)>;
    using ItemsCallback = std::function<void(const DavError&, const QList<DavItem>&)>;
    using EtagCallback = std::function<void(const DavError&, const QByteArray& etag)>;
    using TokenCallback = std::function<void(const DavError&, const QByteArray& token)>;

    virtual ~TaskCollection() = default;

    // Which collection this is: the state of a sync belongs to it alone.
    virtual QUrl Url() const = 0;
    // Every member changed since token (empty: every member), with the token to ask from next
    // time; SyncTokenInvalid when the collection no longer knows the token.
    virtual void Changes(const QByteArray& token, ChangesCallback done) = 0;
    // The token as it stands now; empty when the collection has none.
    virtual void CurrentToken(TokenCallback done) = 0;
    // Every task's href and ETag, for a collection that reports no changes.
    virtual void ListEtags(ItemsCallback done) = 0;
    // Every task with its body.
    virtual void FetchAll(ItemsCallback done) = 0;
    // These items with their bodies; one the collection cannot give is missing from the answer.
    virtual void Fetch(const QStringList& hrefs, ItemsCallback done) = 0;
    // What the collection holds at these hrefs now, each asked about itself: its ETag, or a 404
    // (or 410) where it holds nothing. A report of changes since a token may never name an item
    // made and deleted after it; this does.
    virtual void LookUp(const QStringList& hrefs, ChangesCallback done) = 0;
    // Writes over the item whose ETag is etag (If-Match), or makes it when etag is empty
    // (If-None-Match: *); PreconditionFailed when the item is not that version, or is there
    // already.
    virtual void Put(const QString& href, const QByteArray& object, const QByteArray& etag,
                     EtagCallback done) = 0;
    // Removes the item if it is still the version etag names; NotFound when it is gone already.
    virtual void Remove(const QString& href, const QByteArray& etag, DoneCallback done) = 0;
};

// A collection on a CalDAV server, through a client of its own.
class CalDavCollection : public TaskCollection {
public:
    CalDavCollection(QUrl collection, DavSettings settings);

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
    QUrl m_url;
    CalDavClient m_client;
};
