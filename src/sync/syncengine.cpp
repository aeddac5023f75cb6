#include "sync/syncengine.h"

#include <QMap>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <algorithm>

#include "framework/fileexception.h"
#include "store/wholetext.h"
#include "sync/seriesfinish.h"
#include "sync/vtodo.h"

namespace {

// A 412 means someone changed the item between our read and our write: fetch and merge again,
// a few times at most, never overwrite.
constexpr int kMaxRounds = 3;

QByteArray RandomUid() {
    return QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
}

// A write the server refused for what the item is (too large, forbidden, unreadable to it):
// that task's own trouble, told by its name; the rest of the sync goes on.
bool RefusedForItself(const DavError& error) {
    return (error.kind == DavError::Server || error.kind == DavError::UidConflict) &&
           error.httpStatus >= 400 && error.httpStatus < 500;
}

QString TextOf(const Task& task) {
    return ShownText(task.text, task.wholeText);
}

}  // namespace

SyncEngine::SyncEngine(SyncedList list, QString statePath, QUrl collection, DavSettings settings,
                       QObject* parent)
    : SyncEngine(std::move(list), std::move(statePath),
                 std::make_unique<CalDavCollection>(std::move(collection), std::move(settings)),
                 parent) {}

SyncEngine::SyncEngine(SyncedList list, QString statePath,
                       std::unique_ptr<TaskCollection> collection, QObject* parent)
    : QObject(parent),
      m_list(std::move(list)),
      m_statePath(std::move(statePath)),
      m_server(std::move(collection)),
      m_collection(m_server->Url()),
      m_newUid(RandomUid) {}

SyncEngine::~SyncEngine() = default;

void SyncEngine::Run(std::function<void(const SyncReport&)> done) {
    m_done = std::move(done);
    m_report = SyncReport();
    m_round = 0;
    m_refused.clear();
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
    m_remote = SnapshotOf(m_state);
    m_fetchedAny = false;
    m_changedMeanwhile = false;
    m_madeAny = false;
    m_tokenPassesWrites = false;
    // A write refused for a version the server no longer holds: what the server holds there is
    // asked of the item itself. A report of changes since a token older than the item (a sync cut
    // after it made the item) never names it, and the same write would be refused for good.
    m_lookUp = std::exchange(m_refused, {});
    if (m_state.items.empty() && m_state.syncToken.isEmpty())
        FetchEverything();
    else
        FetchChanges(m_state.syncToken, false);
}

void SyncEngine::FetchChanges(const QByteArray& token, bool tokenRetried) {
    m_server->Changes(
        token, [this, token, tokenRetried](const DavError& error, const SyncChanges& changes) {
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
            const QStringList wanted = TakeChanges(m_remote, changes, token.isEmpty());
            m_newToken = changes.token;
            if (token.isEmpty())
                FetchBodies(wanted);  // a listing from scratch: every member named already
            else
                LookUpRefused(wanted);
        });
}

void SyncEngine::LookUpRefused(const QStringList& wanted) {
    if (m_lookUp.isEmpty()) {
        FetchBodies(wanted);
        return;
    }
    m_server->LookUp(m_lookUp, [this, wanted](const DavError& error, const SyncChanges& looked) {
        if (!error.ok()) {
            Fail(error);
            return;
        }
        FetchBodies(TakeLookUp(m_remote, looked, wanted));
    });
}

void SyncEngine::ListAll() {
    m_server->ListEtags([this](const DavError& error, const QList<DavItem>& items) {
        if (!error.ok()) {
            Fail(error);
            return;
        }
        const QStringList wanted = TakeListing(m_remote, items);
        m_newToken.clear();
        FetchBodies(wanted);
    });
}

void SyncEngine::FetchEverything() {
    // Nothing known of this collection yet: its token as it stands, then every task with its
    // body in one query, in place of a listing and then a fetch of all it listed. A change
    // between the two is reported again next time. In the other order (or both at once) a
    // change made between them would be in the token and not in the tasks, and never reported.
    // A sync-collection asking for the bodies too (RFC 6578 allows any property) would give
    // both in one answer, but Xandikos 0.2.8 answers it without the bodies, and Radicale 3.1.8,
    // which reads every item twice for it, takes longer over it than over these two together.
    m_server->CurrentToken([this](const DavError& error, const QByteArray& token) {
        if (!error.ok() || token.isEmpty()) {
            FetchChanges(QByteArray(), false);
            return;
        }
        m_server->FetchAll([this, token](const DavError& e, const QList<DavItem>& items) {
            if (!e.ok()) {
                Fail(e);
                return;
            }
            m_newToken = token;
            m_fetchedAny = true;
            TakeBodies(m_remote, items, {}, Answered::Everything, CTime::GetCurrentTime());
            MergeWhenFree();
        });
    });
}

void SyncEngine::FetchBodies(const QStringList& hrefs) {
    if (hrefs.isEmpty()) {
        MergeWhenFree();
        return;
    }
    m_fetchedAny = true;
    const Answered answered =
        FetchEverythingFor(hrefs, m_remote) ? Answered::Everything : Answered::AsAsked;
    auto take = [this, wanted = QSet<QString>(hrefs.cbegin(), hrefs.cend()), answered](
                    const DavError& error, const QList<DavItem>& items) {
        if (!error.ok()) {
            Fail(error);
            return;
        }
        TakeBodies(m_remote, items, wanted, answered, CTime::GetCurrentTime());
        MergeWhenFree();
    };
    if (answered == Answered::Everything)
        m_server->FetchAll(take);
    else
        m_server->Fetch(hrefs, take);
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
    in.remote.reserve(m_remote.items.size());
    for (const auto& [href, known] : m_remote.items) in.remote.push_back(known.item);
    in.now = CTime::GetCurrentTime();
    in.newUid = m_newUid;
    in.collectionTag = CollectionTag(m_collection);
    m_merge = MergeSync(in);
    // Each round leaves at least one more task as the server has it: bounded by the writes.
    bool leftAsThere = false;
    for (size_t round = 0; round <= m_merge.writes.size() && LeaveUnbuildable(in); ++round) {
        m_merge = MergeSync(in);
        leftAsThere = true;
    }
    // The merge saw those tasks here as the server has them already: the table still differs.
    if (leftAsThere) m_merge.tableChanged = true;
    MoveFinishedSeriesOn(
        in, m_merge, [this](const QString& href) { return ServerCopy(m_remote, m_state, href); });
    NameNewItems(m_merge, m_collection);
    WithholdUnseen(m_merge, m_remote.unseen);
    if (m_merge.tableChanged && !m_list.apply(m_merge.table)) {
        // Nothing is sent and the state stays: the next sync starts from the same place.
        m_report.saveFailed = true;
        m_done(m_report);
        return;
    }
    m_report.received += m_merge.received;
    m_report.keptExcluded += m_merge.keptExcluded;
    m_report.leftForRoom = m_merge.leftForRoom;
    for (const auto& [href, status] : m_remote.refused) {
        RefusedTask refused;
        refused.href = href;
        refused.httpStatus = status;
        // Kept as last known; a member this side never had is named by its item.
        const auto known =
            std::find_if(m_merge.items.begin(), m_merge.items.end(),
                         [&](const SyncedItem& item) { return item.href == refused.href; });
        refused.text = known != m_merge.items.end()
                           ? TextOf(known->task)
                           : QUrl::fromPercentEncoding(href.section('/', -1).toUtf8());
        NoteRefused(std::move(refused));
    }
    Send();
}

bool SyncEngine::LeaveUnbuildable(MergeInput& in) {
    // A change here that the server's copy cannot take and still read as written (a series
    // that other clients finished occurrence by occurrence, sent back open): the task is left
    // as the server has it for this sync instead of failing every sync from now on. The merge
    // runs again with the task here as the server holds it, so there is nothing to send.
    bool left = false;
    const CTime now = in.now;
    for (const ServerWrite& write : m_merge.writes) {
        if (write.kind != ServerWrite::Update || !write.object.isEmpty() || write.after ||
            write.href.isEmpty())
            continue;
        const QByteArray copy = ServerCopy(m_remote, m_state, write.href);
        if (copy.isEmpty() ||
            !UpdateVTodo(copy, write.task, write.fields, write.sortOrder, now).isEmpty())
            continue;
        const auto there =
            std::find_if(in.remote.begin(), in.remote.end(),
                         [&](const RemoteItem& item) { return item.href == write.href; });
        // The plan's slots are those of the new table, in its order: the task is found by id.
        const TaskId id = m_merge.items[write.item].id;
        const auto local = std::find_if(in.local.begin(), in.local.end(),
                                        [&](const Task& task) { return task.ledger.id == id; });
        if (there == in.remote.end() || id == TaskId() || local == in.local.end()) continue;
        Task& here = *local;
        const Task typed = here;
        Task was = there->task;
        was.ledger = here.ledger;
        was.ledger.due = there->task.ledger.due;
        here = was;
        const auto base = std::find_if(in.base.begin(), in.base.end(), [&](const SyncedItem& item) {
            return item.href == write.href;
        });
        const Task& before = base != in.base.end() ? base->task : was;
        auto sameText = [](const Task& a, const Task& b) {
            return a.text == b.text && a.wholeText == b.wholeText;
        };
        if (!sameText(typed, before) && !sameText(typed, was)) {
            // Nothing typed is lost: the text here stays as an excluded task of its own.
            Task kept = typed;
            kept.ledger = LedgerEntry();
            kept.ledger.id = TaskId::Random();
            kept.ledger.created = now.GetTime();
            for (int64_t& changed : kept.ledger.changed) changed = now.GetTime();
            kept.ledger.due = typed.ledger.due;
            kept.state = TASK_EXCLUDED;
            kept.doneTime = now;
            in.local.push_back(kept);
        }
        NoteRefused(RefusedTask{write.href, TextOf(typed), true, 0});
        left = true;
    }
    return left;
}

void SyncEngine::Send() {
    m_writesLeft = m_merge.writes.size();
    m_madeCopy.assign(m_merge.writes.size(), false);
    m_uploaded.clear();
    m_preconditionFailed = false;
    // A write that waits for one no longer sent (withheld) goes with it.
    for (size_t i = 0; i < m_merge.writes.size(); ++i) {
        const std::optional<size_t> after = m_merge.writes[i].after;
        const bool waited = after && std::any_of(m_merge.writes.begin(), m_merge.writes.end(),
                                                 [&](const ServerWrite& w) {
                                                     return w.item == *after && !w.after;
                                                 });
        if (after && !waited) {
            TakeRefused(m_merge, i);
            --m_writesLeft;
        }
    }
    if (m_writesLeft == 0) {
        Finish();
        return;
    }
    const CTime now = CTime::GetCurrentTime();
    for (size_t i = 0; i < m_merge.writes.size(); ++i) {
        const ServerWrite& write = m_merge.writes[i];
        if (write.after) continue;  // sent or refused by Release
        // Never from scratch when the server's own copy is known: what Quonda does not map
        // stays as the other clients wrote it.
        QByteArray object = write.object;
        if (object.isEmpty()) {
            const QByteArray copy = ServerCopy(m_remote, m_state, write.href);
            const unsigned fields =
                write.kind == ServerWrite::Create ? unsigned(kSyncAll) : write.fields;
            object = copy.isEmpty() ? NewVTodo(write.uid, write.task, write.sortOrder, now)
                                    : UpdateVTodo(copy, write.task, fields, write.sortOrder, now);
        }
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
        SendOne(i, object);
    }
}

void SyncEngine::SendOne(size_t index, const QByteArray& object) {
    const ServerWrite& write = m_merge.writes[index];
    m_server->Put(write.href, object, write.etag,
                  [this, index, object](const DavError& error, const QByteArray& etag) {
                      Sent(index, object, error, etag);
                  });
}

void SyncEngine::Sent(size_t index, const QByteArray& object, const DavError& error,
                      const QByteArray& etag) {
    if (error.ok()) {
        TakeWritten(m_merge, m_remote, index, object, etag);
        const ServerWrite& write = m_merge.writes[index];
        if (write.kind == ServerWrite::Create) {
            m_uploaded.push_back(m_merge.items[write.item]);
            m_madeAny = true;
        }
        ++m_report.sent;
        Release(index, true);
    } else if (error.kind == DavError::UidConflict && !m_madeCopy[index] &&
               RenameForCopy(m_merge, index, m_newUid(), m_collection)) {
        m_madeCopy[index] = true;
        // Another collection of the home holds the UID (the task was moved there, or the list
        // was copied): this list's task is a copy of its own, with a UID of its own, and with
        // what other clients wrote into it, as an edit keeps that.
        const ServerWrite& write = m_merge.writes[index];
        const QByteArray copy = WithNewUid(object, write.uid);
        SendOne(index, !copy.isEmpty() ? copy
                                       : NewVTodo(write.uid, write.task, write.sortOrder,
                                                  CTime::GetCurrentTime()));
        return;
    } else {
        TakeRefused(m_merge, index);
        Release(index, false);
        if (error.kind == DavError::PreconditionFailed) {
            m_preconditionFailed = true;
            m_refused.append(m_merge.writes[index].href);
        } else if (RefusedForItself(error)) {
            const ServerWrite& write = m_merge.writes[index];
            NoteRefused(RefusedTask{write.href, TextOf(write.task), true, error.httpStatus});
        } else if (m_report.error.ok()) {
            m_report.error = error;
        }
    }
    if (--m_writesLeft == 0) Finish();
}

void SyncEngine::Release(size_t index, bool sent) {
    const size_t item = m_merge.writes[index].item;
    for (size_t i = 0; i < m_merge.writes.size(); ++i) {
        const ServerWrite& write = m_merge.writes[i];
        if (!write.after || *write.after != item || i == index) continue;
        if (sent) {
            SendOne(i, write.object);
        } else {
            TakeRefused(m_merge, i);
            --m_writesLeft;  // the one refused itself is counted by its caller
            Release(i, false);
        }
    }
}

void SyncEngine::Finish() {
    if (m_report.sent == 0 || m_newToken.isEmpty() || !m_remote.unseen.isEmpty()) {
        Keep();
        return;
    }
    // The token is from before our writes. A server that reports only what differs since a
    // token (Xandikos) would never report an item made after it and deleted before the next
    // sync: so the token after our writes is taken, when what it moved over is only those.
    m_server->Changes(m_newToken, [this](const DavError& error, const SyncChanges& changes) {
        if (!error.ok()) {
            Keep();
            return;
        }
        QMap<QString, QByteArray> ours;
        for (const SyncedItem& item : m_merge.items)
            if (!item.href.isEmpty()) ours.insert(item.href, item.etag);
        bool onlyOurs = true;
        for (const auto& [href, member] : changes.members)
            onlyOurs = onlyOurs && SyncChanges::FateOf(member) == SyncChanges::Present &&
                       ours.value(href) == member.etag;
        if (onlyOurs) {
            m_newToken = changes.token;
            m_tokenPassesWrites = true;
        } else
            m_changedMeanwhile = true;
        Keep();
    });
}

void SyncEngine::Keep() {
    const bool changedAnything = m_fetchedAny || !m_merge.writes.empty() || m_merge.tableChanged ||
                                 m_newToken != m_state.syncToken;
    if (changedAnything) {
        try {
            SaveSyncState(m_statePath, NextState(m_state, m_merge, m_remote, m_newToken,
                                                 m_madeAny && !m_tokenPassesWrites));
        } catch (const CFileException& e) {
            m_report.stateError = FileErrorMessage(e.m_cause, m_statePath);
            m_done(m_report);
            return;
        }
    }
    if (m_uploaded.empty() || !m_list.whenFree) {
        MarkUploadsHeld();
        GoOn();
        return;
    }
    m_list.whenFree([engine = QPointer<SyncEngine>(this)] {
        if (!engine) return;
        engine->MarkUploadsHeld();
        engine->GoOn();
    });
}

void SyncEngine::MarkUploadsHeld() {
    if (m_uploaded.empty()) return;
    std::vector<Task> table = m_list.read();
    // A save that fails says so itself, and the sync is no success; the next one marks them,
    // seeing them there.
    if (MarkHeld(table, std::exchange(m_uploaded, {}), CollectionTag(m_collection)) &&
        !m_list.apply(table))
        m_report.saveFailed = true;
}

void SyncEngine::GoOn() {
    if (m_report.saveFailed) {
        m_done(m_report);
        return;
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

void SyncEngine::NoteRefused(RefusedTask task) {
    // Each round of a sync meets it again.
    for (const RefusedTask& told : m_report.refused)
        if (told.href == task.href && told.write == task.write) return;
    m_report.refused.push_back(std::move(task));
}
