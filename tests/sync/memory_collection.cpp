/*
 * Plays a CalDAV home in memory, with etags, sync tokens and the errors a server gives, so sync
 * code can run without a network. Each request passes through Ask, which logs it and may refuse
 * it, then works on the stored items at once and hands its result to Later, so the callback runs
 * from the event loop. One version counter serves the whole home; it orders the changes and goes
 * into the tokens. The Raw methods change items directly, past the log, the refusals and the etag
 * and UID checks.
 */
#include "sync/memory_collection.h"

#include "sync/vtodo.h"

// Kind and status are given separately because one status can mean several things: 403 stands for
// an invalid sync token in Changes and for a UID conflict in Put.
DavError HttpError(int status, DavError::Kind kind) {
    DavError error;
    error.kind = kind;
    error.httpStatus = status;
    error.message = QStringLiteral("HTTP %1 from memory").arg(status);
    return error;
}

// Collections are keyed by path, "list" under /home/alice/list/, and the final slash lets PutRaw
// append a name directly. Making the same name again replaces the collection with an empty one.
QUrl MemoryHome::Make(const QString& name) {
    const QUrl url(QStringLiteral("http://memory.invalid/home/alice/%1/").arg(name));
    m_collections[url.path()] = Collection();
    return url;
}

// Throws std::out_of_range for a URL that Make did not produce.
MemoryHome::Collection& MemoryHome::At(const QUrl& url) {
    return m_collections.at(url.path());
}

std::unique_ptr<TaskCollection> MemoryHome::Open(const QUrl& url) {
    return std::make_unique<MemoryCollection>(*this, url);
}

QString MemoryHome::PutRaw(const QUrl& collection, const QString& name, const QByteArray& object) {
    const QString href = collection.path() + name;
    ReplaceRaw(collection, href, object);
    return href;
}

void MemoryHome::ReplaceRaw(const QUrl& collection, const QString& href, const QByteArray& object) {
    Collection& c = At(collection);
    auto old = c.items.find(href);
    // A replaced item keeps the version it was first made at; a new one takes the next version,
    // before NewEtag() is called.
    const qint64 made = old != c.items.end() ? old->second.made : m_version + 1;
    // Braced initialisers run left to right, so m_version is read after NewEtag() has run.
    c.items[href] = Item{object, NewEtag(), m_version, made};
    // An href that exists again must lose its removal record, or Changes would list it as present
    // and then overwrite that with the removal.
    c.removed.erase(href);
    c.madeRemoved.erase(href);
}

void MemoryHome::RemoveRaw(const QUrl& collection, const QString& href) {
    Collection& c = At(collection);
    auto it = c.items.find(href);
    // The version the item was made at is saved before the erase, because Changes needs it to
    // recognise items that came and went between two tokens.
    if (it != c.items.end()) c.madeRemoved[href] = it->second.made;
    c.items.erase(href);
    // Raising the counter first puts the removal after any token already handed out. An href that
    // was not there is recorded as removed too.
    c.removed[href] = ++m_version;
}

// Counts requests, not effects: refused and failed writes are in the log as well, while Raw
// changes are not.
int MemoryHome::Writes() const {
    int writes = 0;
    for (const Request& r : log) writes += r.call == Call::Put || r.call == Call::Remove;
    return writes;
}

// For example "mem:0:7" for epoch 0 and version 7. As the version belongs to the home, a change in
// one collection also moves the tokens of the others.
QByteArray MemoryHome::Token(const Collection& c) const {
    return "mem:" + QByteArray::number(c.epoch) + ":" + QByteArray::number(m_version);
}

// Reads each stored object in scope to find its UID. The item's own href is skipped, so updating
// it does not conflict with itself, and objects that cannot be read never conflict.
bool MemoryHome::UidTakenElsewhere(const QUrl& collection, const QString& href,
                                   const QByteArray& uid) {
    QString error;
    for (const auto& [path, c] : m_collections) {
        // Every server keeps a UID unique in a collection; some in the whole home.
        if (path != collection.path() && !uidUniqueAcrossHome) continue;
        for (const auto& [other, item] : c.items) {
            if (other == href) continue;
            const std::optional<RemoteTask> read = ReadVTodo(item.object, CTime(), &error);
            if (read && read->uid == uid) return true;
        }
    }
    return false;
}

// Logs before asking refuse, so a refused request is still seen in the log. No value means the
// request may go on.
std::optional<DavError> MemoryCollection::Ask(MemoryHome::Request request) {
    m_home.log.push_back(request);
    MemoryHome::Collection& c = m_home.At(m_url);
    if (c.refuse) return c.refuse(request);
    return std::nullopt;
}

// Queued, so the callback never runs inside the request that caused it and needs a running event
// loop. Qt drops the call if m_context is destroyed first.
void MemoryCollection::Later(std::function<void()> answer) {
    QMetaObject::invokeMethod(&m_context, std::move(answer), Qt::QueuedConnection);
}

QList<DavItem> MemoryCollection::Tasks(bool withData) {
    QList<DavItem> items;
    for (const auto& [href, item] : m_home.At(m_url).items) {
        if (!item.object.contains("BEGIN:VTODO")) continue;  // the query asks for tasks only
        items << DavItem{href, item.etag, withData ? item.object : QByteArray()};
    }
    return items;
}

void MemoryCollection::Changes(const QByteArray& token, ChangesCallback done) {
    if (auto error = Ask({MemoryHome::Call::Changes, {}, {}, token})) {
        Later([done, e = *error] { done(e, {}); });
        return;
    }
    MemoryHome::Collection& c = m_home.At(m_url);
    qint64 since = 0;
    if (!token.isEmpty()) {
        // With "mem:0:5", an item of version 6 is listed and one of version 5 is not. A malformed
        // token or one from another epoch is refused, so the caller has to start from scratch.
        const QList<QByteArray> parts = token.split(':');
        bool read = parts.size() == 3 && parts[0] == "mem";
        if (read) since = parts[2].toLongLong(&read);
        if (!read || parts[1].toLongLong() != c.epoch) {
            Later([done] { done(HttpError(403, DavError::SyncTokenInvalid), {}); });
            return;
        }
    }
    // With onlyDifferences, an item made at 6 and removed at 8 is not mentioned to a token of 5,
    // whose holder never saw it; otherwise its removal is listed.
    SyncChanges changes;
    for (const auto& [href, item] : c.items)
        if (item.version > since) changes.members[href] = SyncChanges::Member{item.etag, 0};
    // A listing from scratch names no removals.
    if (!token.isEmpty())
        for (const auto& [href, when] : c.removed)
            if (when > since && !(c.onlyDifferences && c.madeRemoved[href] > since))
                changes.members[href] = SyncChanges::Member{{}, c.goneStatus};
    changes.token = m_home.Token(c);
    Later([done, changes] { done({}, changes); });
}

void MemoryCollection::CurrentToken(TokenCallback done) {
    if (auto error = Ask({MemoryHome::Call::CurrentToken, {}, {}, {}})) {
        Later([done, e = *error] { done(e, {}); });
        return;
    }
    // The token is taken now, not when the answer is delivered, so a change made in between is
    // still reported by the next Changes.
    Later([done, token = m_home.Token(m_home.At(m_url))] { done({}, token); });
}

void MemoryCollection::ListEtags(ItemsCallback done) {
    if (auto error = Ask({MemoryHome::Call::ListEtags, {}, {}, {}})) {
        Later([done, e = *error] { done(e, {}); });
        return;
    }
    Later([done, items = Tasks(false)] { done({}, items); });
}

void MemoryCollection::FetchAll(ItemsCallback done) {
    if (auto error = Ask({MemoryHome::Call::FetchAll, {}, {}, {}})) {
        Later([done, e = *error] { done(e, {}); });
        return;
    }
    Later([done, items = Tasks(true)] { done({}, items); });
}

// Hrefs that do not exist, or are set to be left out, are missing from the answer without an
// error, so callers must compare it with what they asked for.
void MemoryCollection::Fetch(const QStringList& hrefs, ItemsCallback done) {
    if (auto error = Ask({MemoryHome::Call::Fetch, {}, {}, {}})) {
        Later([done, e = *error] { done(e, {}); });
        return;
    }
    MemoryHome::Collection& c = m_home.At(m_url);
    QList<DavItem> items;
    for (const QString& href : hrefs) {
        auto it = c.items.find(href);
        if (it == c.items.end() || c.leftOutOfFetch.contains(href)) continue;
        items << DavItem{href, it->second.etag, it->second.object};
    }
    Later([done, items] { done({}, items); });
}

// Unlike Fetch, gives each href a result: 404 if it is absent, otherwise its etag with status 0.
void MemoryCollection::LookUp(const QStringList& hrefs, ChangesCallback done) {
    if (auto error = Ask({MemoryHome::Call::LookUp, {}, {}, {}})) {
        Later([done, e = *error] { done(e, {}); });
        return;
    }
    MemoryHome::Collection& c = m_home.At(m_url);
    SyncChanges looked;
    for (const QString& href : hrefs) {
        auto it = c.items.find(href);
        looked.members[href] = it == c.items.end() ? SyncChanges::Member{{}, 404}
                                                   : SyncChanges::Member{it->second.etag, 0};
    }
    Later([done, looked] { done({}, looked); });
}

void MemoryCollection::Put(const QString& href, const QByteArray& object, const QByteArray& etag,
                           EtagCallback done) {
    if (auto error = Ask({MemoryHome::Call::Put, href, etag, {}})) {
        Later([done, e = *error] { done(e, {}); });
        return;
    }
    MemoryHome::Collection& c = m_home.At(m_url);
    auto it = c.items.find(href);
    // An empty etag means create, so the href must be free; any other etag must equal the stored
    // one. This check precedes the UID check, so a stale etag gives 412 even if the UID conflicts
    // too.
    const bool matches =
        etag.isEmpty() ? it == c.items.end() : it != c.items.end() && it->second.etag == etag;
    if (!matches) {
        Later([done] { done(HttpError(412, DavError::PreconditionFailed), {}); });
        return;
    }
    QString unreadable;
    // An object that cannot be read has no UID to compare and is stored as it is.
    const std::optional<RemoteTask> read = ReadVTodo(object, CTime(), &unreadable);
    if (read && m_home.UidTakenElsewhere(m_url, href, read->uid)) {
        Later([done] { done(HttpError(403, DavError::UidConflict), {}); });
        return;
    }
    m_home.ReplaceRaw(m_url, href, object);
    // Looked up again after the write, since the item now has a new etag.
    Later([done, etag = c.items[href].etag] { done({}, etag); });
}

void MemoryCollection::Remove(const QString& href, const QByteArray& etag, DoneCallback done) {
    if (auto error = Ask({MemoryHome::Call::Remove, href, etag, {}})) {
        Later([done, e = *error] { done(e); });
        return;
    }
    MemoryHome::Collection& c = m_home.At(m_url);
    auto it = c.items.find(href);
    if (it == c.items.end()) {
        Later([done, status = c.removeGoneStatus] { done(HttpError(status, DavError::NotFound)); });
        return;
    }
    // An empty etag removes whatever version is there. Absence was answered above, so a missing
    // item gives NotFound and not 412.
    if (!etag.isEmpty() && it->second.etag != etag) {
        Later([done] { done(HttpError(412, DavError::PreconditionFailed)); });
        return;
    }
    m_home.RemoveRaw(m_url, href);
    Later([done] { done({}); });
}
