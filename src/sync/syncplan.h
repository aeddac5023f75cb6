// The sync's plan apart from its running: what the engine knows of the server as the answers
// come in, the hrefs of the items it makes, what it withholds, how each answer to a write
// changes what it keeps, and the state it keeps in the end. Pure functions over values, so the
// engine itself only asks, waits and hands on.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <map>

#include "sync/caldavclient.h"
#include "sync/merge.h"
#include "sync/syncstate.h"

// One item of the server as the engine knows it.
struct KnownItem {
    QByteArray etag;
    RemoteItem item;
    QByteArray object;  // the server's copy; empty when the state kept none
};

struct ServerSnapshot {
    std::map<QString, KnownItem> items;  // href -> the item as the server holds it now
    // Members whose present version could not be read this time (a multiget left them out, the
    // changes gave them a status that is no removal): they stay as last known, nothing is
    // written to them, and the next sync asks about them again.
    QSet<QString> unseen;
    // Of those, the ones the server answered with a status of refusal (4xx), and that status.
    std::map<QString, int> refused;
};

// Until the server says otherwise, its items are what both sides agreed on last time.
ServerSnapshot SnapshotOf(const SyncState& state);

// The server's own copy of an item, as this sync read it or else as the last one kept it; empty
// when neither has it.
QByteArray ServerCopy(const ServerSnapshot& snapshot, const SyncState& last, const QString& href);

// Takes a report of changes (a listing from scratch when fromScratch: what it leaves out is
// gone); returns the hrefs whose bodies are to be fetched.
QStringList TakeChanges(ServerSnapshot& snapshot, const SyncChanges& changes, bool fromScratch);
// Takes what the items themselves said of their hrefs (TaskCollection::LookUp), which is newer
// than the report of changes that wanted the hrefs in `wanted`; returns those still to fetch and
// the ones the look-up adds.
QStringList TakeLookUp(ServerSnapshot& snapshot, const SyncChanges& looked,
                       const QStringList& wanted);
// Takes a listing of every task's href and ETag; returns the hrefs to fetch.
QStringList TakeListing(ServerSnapshot& snapshot, const QList<DavItem>& listed);

// Which way the bodies come in an answer: every task the collection holds (what is wanted and
// missing is no task there now), or the ones asked for (what is missing was not seen).
enum class Answered { Everything, AsAsked };
// Takes the tasks among bodies, those in wanted alone (every one when wanted is empty and
// everything was answered); events and notes are not ours to show.
void TakeBodies(ServerSnapshot& snapshot, const QList<DavItem>& bodies, const QSet<QString>& wanted,
                Answered answered, CTime arrived);
// When most items are wanted, one query of every task costs less than a multiget, which some
// servers (Xandikos) answer one item at a time: 44 s for 2,000 items, against half a second.
bool FetchEverythingFor(const QStringList& wanted, const ServerSnapshot& snapshot);

// Names every item the plan makes after its UID, in the collection.
void NameNewItems(MergeResult& plan, const QUrl& collection);
// Drops the writes to unseen items: each entry stays as if its write had failed, so the change
// here is seen again next time.
void WithholdUnseen(MergeResult& plan, const QSet<QString>& unseen);

// A write the server took: the entry keeps the new ETag, the snapshot the copy as sent.
void TakeWritten(MergeResult& plan, ServerSnapshot& snapshot, size_t write,
                 const QByteArray& object, const QByteArray& etag);
// A write the server refused: the entry becomes what the write says it becomes then, or, for a
// task made here, is dropped (it is found again by its content).
void TakeRefused(MergeResult& plan, size_t write);
// A task made here that the server refused for its UID (another collection of the home holds
// one): made again as a copy of its own, named after newUid. False for any other write.
bool RenameForCopy(MergeResult& plan, size_t write, const QByteArray& newUid,
                   const QUrl& collection);

// The tasks of table that these items name (by identity, else where they stood with what they
// held) are marked as held by the collection tagged tag: their upload was confirmed. True when
// any changed.
bool MarkHeld(std::vector<Task>& table, const std::vector<SyncedItem>& uploaded, uint32_t tag);

// The state to keep once the plan's writes are answered. The token moves on only when nothing
// is left to come again: no task left for room, no member unseen. madeAfterToken: the server
// took items this sync made, and no token is known that passes them. Then none is kept, and the
// next sync lists the collection from scratch: a server that reports only what differs since a
// token (Xandikos) would never name one of them deleted before then, and the state would hold
// it, and write to it, for good.
SyncState NextState(const SyncState& last, const MergeResult& plan, const ServerSnapshot& snapshot,
                    const QByteArray& newToken, bool madeAfterToken = false);
