#include "sync/syncengine.h"

#include <QMap>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include "framework/fileexception.h"
#include "sync/seriesfinish.h"
#include "sync/vtodo.h"

namespace {

// A 412 means someone changed the item between our read and our write: fetch and merge again,
// a few times at most, never overwrite.
constexpr int kMaxRounds = 3;

// Below this many a multiget is quick on any server.
constexpr int kQueryAllFrom = 16;

RemoteItem ItemOf(const QString& href, const QByteArray& etag, const RemoteTask& read) {
    RemoteItem item;
    item.href = href;
    item.etag = etag;
    item.uid = read.uid;
    item.task = read.task;
    item.timeDerived = !read.hasDue && !read.hasStart;
    item.timeOfDayMadeUp = read.timeOfDayMadeUp;
    item.sortOrder = read.sortOrder;
    if (read.hasLastModified) item.lastModified = read.lastModified;
    return item;
}

}  // namespace

SyncEngine::SyncEngine(SyncedList list, QString statePath, QUrl collection, DavSettings settings,
                       QObject* parent)
    : QObject(parent),
      m_list(std::move(list)),
      m_statePath(std::move(statePath)),
      m_collection(std::move(collection)),
      m_client(std::move(settings), this) {}

void SyncEngine::Run(std::function<void(const SyncReport&)> done) {
    m_done = std::move(done);
    m_report = SyncReport();
    m_round = 0;
    Start();
}

void SyncEngine::Start() {
    QString unreadable;
    std::optional<SyncState> state = LoadSyncState(m_statePath, &unreadable);
    // A state of another collection (the list was linked anew) says nothing about this one.
    if (state && state->collection == m_collection)
        m_state = std::move(*state);
    else
        m_state = SyncState{m_collection, {}, {}, {}};
    m_remote.clear();
    // Until the server says otherwise, its items are what both sides agreed on last time.
    for (const SyncedItem& base : m_state.items) {
        if (base.goneThere) continue;
        Known known;
        known.etag = base.etag;
        known.item.href = base.href;
        known.item.etag = base.etag;
        known.item.uid = base.uid;
        known.item.task = base.task;
        known.item.timeDerived = base.timeDerived;
        known.item.sortOrder = base.sortOrder;
        auto object = m_state.objects.find(base.href);
        if (object != m_state.objects.end()) known.object = object->second;
        m_remote[base.href] = std::move(known);
    }
    m_fetchedAny = false;
    m_changedMeanwhile = false;
    if (m_state.items.empty() && m_state.syncToken.isEmpty())
        FetchEverything();
    else
        FetchChanges(m_state.syncToken, false);
}

void SyncEngine::FetchChanges(const QByteArray& token, bool tokenRetried) {
    m_client.SyncCollection(
        m_collection, token,
        [this, token, tokenRetried](const DavError& error, const QList<DavItem>& changed,
                                    const QStringList& removed, const QByteArray& newToken) {
            // Xandikos answers a token it never issued with a 500, not the precondition.
            const bool tokenRefused = error.kind == DavError::SyncTokenInvalid ||
                                      (error.kind == DavError::Server && !token.isEmpty());
            if (tokenRefused && !tokenRetried) {
                FetchChanges(QByteArray(), true);
                return;
            }
            if (!error.ok() && token.isEmpty() &&
                (error.kind == DavError::Server || error.kind == DavError::Protocol)) {
                ListAll();  // no sync-collection on this server
                return;
            }
            if (!error.ok()) {
                Fail(error);
                return;
            }
            QStringList wanted;
            if (token.isEmpty()) {
                // A listing from scratch names every item: what it leaves out is gone.
                QSet<QString> listed;
                for (const DavItem& item : changed) listed.insert(item.href);
                for (auto it = m_remote.begin(); it != m_remote.end();)
                    it = listed.contains(it->first) ? std::next(it) : m_remote.erase(it);
            }
            for (const QString& href : removed) m_remote.erase(href);
            for (const DavItem& item : changed) {
                auto known = m_remote.find(item.href);
                if (known == m_remote.end() || known->second.etag != item.etag)
                    wanted.append(item.href);
            }
            m_newToken = newToken;
            FetchBodies(wanted);
        });
}

void SyncEngine::ListAll() {
    m_client.ListEtags(m_collection, [this](const DavError& error, const QList<DavItem>& items) {
        if (!error.ok()) {
            Fail(error);
            return;
        }
        QSet<QString> listed;
        QStringList wanted;
        for (const DavItem& item : items) {
            listed.insert(item.href);
            auto known = m_remote.find(item.href);
            if (known == m_remote.end() || known->second.etag != item.etag)
                wanted.append(item.href);
        }
        for (auto it = m_remote.begin(); it != m_remote.end();)
            it = listed.contains(it->first) ? std::next(it) : m_remote.erase(it);
        m_newToken.clear();
        FetchBodies(wanted);
    });
}

void SyncEngine::FetchEverything() {
    // Nothing known of this collection yet: its token as it stands, then every task with its
    // body in one query, in place of a listing and then a fetch of all it listed. A change
    // between the two is reported again next time.
    m_client.CurrentToken(m_collection, [this](const DavError& error, const QByteArray& token) {
        if (!error.ok() || token.isEmpty()) {
            FetchChanges(QByteArray(), false);
            return;
        }
        m_client.FetchAll(m_collection,
                          [this, token](const DavError& e, const QList<DavItem>& items) {
                              if (!e.ok()) {
                                  Fail(e);
                                  return;
                              }
                              m_newToken = token;
                              m_fetchedAny = true;
                              TakeBodies(items, nullptr);
                          });
    });
}

void SyncEngine::TakeBodies(const QList<DavItem>& items, const QSet<QString>* wanted) {
    // One gone meanwhile is missing from the answer: gone.
    if (wanted)
        for (const QString& href : *wanted) m_remote.erase(href);
    const CTime arrived = CTime::GetCurrentTime();
    for (const DavItem& item : items) {
        if (wanted && !wanted->contains(item.href)) continue;
        QString notATask;
        const std::optional<RemoteTask> read = ReadVTodo(item.data, arrived, &notATask);
        if (!read) continue;  // an event or a note: not ours to show
        Known known;
        known.etag = item.etag;
        known.item = ItemOf(item.href, item.etag, *read);
        known.object = item.data;
        m_remote[item.href] = std::move(known);
    }
    MergeWhenFree();
}

void SyncEngine::FetchBodies(const QStringList& hrefs) {
    if (hrefs.isEmpty()) {
        MergeWhenFree();
        return;
    }
    m_fetchedAny = true;
    auto wanted = std::make_shared<QSet<QString>>(hrefs.cbegin(), hrefs.cend());
    auto take = [this, wanted](const DavError& error, const QList<DavItem>& items) {
        if (!error.ok()) {
            Fail(error);
            return;
        }
        TakeBodies(items, wanted.get());
    };
    size_t onServer = m_remote.size();
    for (const QString& href : *wanted) onServer += m_remote.count(href) ? 0 : 1;
    // When most items are wanted, one calendar-query of them all costs less than a multiget,
    // which some servers (Xandikos) answer one item at a time: 44 s for 2,000 items, against
    // half a second.
    if (hrefs.size() >= kQueryAllFrom && size_t(hrefs.size()) * 2 > onServer)
        m_client.FetchAll(m_collection, take);
    else
        m_client.Multiget(m_collection, hrefs, take);
}

void SyncEngine::MergeWhenFree() {
    if (!m_list.whenFree) {
        Merge();
        return;
    }
    // The engine may be gone by the time its owner lets it go on.
    m_list.whenFree([engine = QPointer<SyncEngine>(this)] {
        if (engine) engine->Merge();
    });
}

void SyncEngine::Merge() {
    MergeInput in;
    in.base = m_state.items;
    in.local = m_list.read();
    in.localWritten = m_list.written();
    in.remote.reserve(m_remote.size());
    for (const auto& [href, known] : m_remote) in.remote.push_back(known.item);
    in.now = CTime::GetCurrentTime();
    in.newUid = [] { return QUuid::createUuid().toByteArray(QUuid::WithoutBraces); };
    m_merge = MergeSync(in);
    MoveFinishedSeriesOn(in, m_merge, [this](const QString& href) {
        auto known = m_remote.find(href);
        if (known != m_remote.end() && !known->second.object.isEmpty()) return known->second.object;
        auto old = m_state.objects.find(href);
        return old != m_state.objects.end() ? old->second : QByteArray();
    });
    if (m_merge.tableChanged && !m_list.apply(m_merge.table)) {
        // Nothing is sent and the state stays: the next sync starts from the same place.
        m_report.saveFailed = true;
        m_done(m_report);
        return;
    }
    m_report.received += m_merge.received;
    m_report.keptExcluded += m_merge.keptExcluded;
    m_report.leftForRoom = m_merge.leftForRoom;
    Send();
}

void SyncEngine::Send() {
    m_writesLeft = m_merge.writes.size();
    m_preconditionFailed = false;
    if (m_writesLeft == 0) {
        Finish();
        return;
    }
    const CTime now = CTime::GetCurrentTime();
    const QString folder =
        m_collection.path().endsWith('/') ? m_collection.path() : m_collection.path() + '/';
    for (size_t i = 0; i < m_merge.writes.size(); ++i) {
        ServerWrite& write = m_merge.writes[i];
        QByteArray object;
        if (write.kind == ServerWrite::Create && write.href.isEmpty()) {
            write.href = folder + QString::fromLatin1(write.uid) + QStringLiteral(".ics");
            m_merge.items[write.item].href = write.href;
        }
        // Never from scratch when the server's own copy is known: what Quonda does not map
        // stays as the other clients wrote it.
        QByteArray copy;
        auto known = m_remote.find(write.href);
        if (known != m_remote.end()) copy = known->second.object;
        if (copy.isEmpty()) {
            auto old = m_state.objects.find(write.href);
            if (old != m_state.objects.end()) copy = old->second;
        }
        if (!write.object.isEmpty())
            object = write.object;
        else
            object = copy.isEmpty()
                         ? NewVTodo(write.uid, write.task, write.sortOrder, now)
                         : UpdateVTodo(copy, write.task,
                                       write.kind == ServerWrite::Create ? unsigned(kSyncAll)
                                                                         : write.fields,
                                       write.sortOrder, now);
        if (object.isEmpty()) {
            // A copy that cannot be changed and still read as written: leave it as it is.
            DavError unchangeable;
            unchangeable.kind = DavError::Protocol;
            unchangeable.message =
                QStringLiteral("the server's copy of %1 cannot be changed").arg(write.href);
            QMetaObject::invokeMethod(
                this, [this, i, unchangeable] { Sent(i, QByteArray(), unchangeable, {}); },
                Qt::QueuedConnection);
            continue;
        }
        m_client.Put(CalDavClient::ItemUrl(m_collection, write.href), object, write.etag,
                     [this, i, object](const DavError& error, const QByteArray& etag) {
                         Sent(i, object, error, etag);
                     });
    }
}

void SyncEngine::Sent(size_t index, const QByteArray& object, const DavError& error,
                      const QByteArray& etag) {
    const ServerWrite& write = m_merge.writes[index];
    if (error.ok()) {
        SyncedItem& item = m_merge.items[write.item];
        item.etag = etag;
        m_remote[write.href].object = object;
        ++m_report.sent;
    } else {
        if (write.onFailure)
            m_merge.items[write.item] = *write.onFailure;
        else
            m_merge.items[write.item].href.clear();
        if (error.kind == DavError::PreconditionFailed)
            m_preconditionFailed = true;
        else if (m_report.error.ok())
            m_report.error = error;
    }
    if (--m_writesLeft == 0) Finish();
}

void SyncEngine::Finish() {
    if (m_report.sent == 0 || m_newToken.isEmpty()) {
        Keep();
        return;
    }
    // The token is from before our writes. A server that reports only what differs since a
    // token (Xandikos) would never report an item made after it and deleted before the next
    // sync: so the token after our writes is taken, when what it moved over is only those.
    m_client.SyncCollection(m_collection, m_newToken,
                            [this](const DavError& error, const QList<DavItem>& changed,
                                   const QStringList& removed, const QByteArray& newToken) {
                                if (!error.ok()) {
                                    Keep();
                                    return;
                                }
                                QMap<QString, QByteArray> ours;
                                for (const SyncedItem& item : m_merge.items)
                                    if (!item.href.isEmpty()) ours.insert(item.href, item.etag);
                                bool onlyOurs = removed.isEmpty();
                                for (const DavItem& item : changed)
                                    onlyOurs = onlyOurs && ours.value(item.href) == item.etag;
                                if (onlyOurs)
                                    m_newToken = newToken;
                                else
                                    m_changedMeanwhile = true;
                                Keep();
                            });
}

void SyncEngine::Keep() {
    const bool changedAnything = m_fetchedAny || !m_merge.writes.empty() || m_merge.tableChanged ||
                                 m_newToken != m_state.syncToken;
    if (changedAnything) {
        SyncState next;
        next.collection = m_collection;
        // The tasks left for want of room must come again next time, not be passed by.
        next.syncToken = m_merge.leftForRoom > 0 ? m_state.syncToken : m_newToken;
        for (const SyncedItem& item : m_merge.items) {
            if (item.href.isEmpty()) continue;
            next.items.push_back(item);
            auto known = m_remote.find(item.href);
            if (known != m_remote.end() && !known->second.object.isEmpty())
                next.objects[item.href] = known->second.object;
            else if (auto old = m_state.objects.find(item.href); old != m_state.objects.end())
                next.objects[item.href] = old->second;
        }
        try {
            SaveSyncState(m_statePath, next);
        } catch (const CFileException& e) {
            m_report.stateError = FileErrorMessage(e.m_cause, m_statePath);
            m_done(m_report);
            return;
        }
    }
    // Another client wrote meanwhile: take its changes now, as for a refused write.
    if (m_changedMeanwhile && m_report.error.ok() && ++m_round < kMaxRounds) {
        Start();
        return;
    }
    if (m_preconditionFailed && m_report.error.ok() && ++m_round < kMaxRounds) {
        Start();
        return;
    }
    if (m_preconditionFailed && m_report.error.ok()) {
        m_report.error.kind = DavError::PreconditionFailed;
        m_report.error.message = QStringLiteral("the server's items kept changing");
    }
    m_done(m_report);
}

void SyncEngine::Fail(const DavError& error) {
    m_report.error = error;
    m_done(m_report);
}
