// SyncEngine: one sync of a list with its task collection, on the event loop. It fetches what
// changed on the server, merges it with the table and the state of the last sync, hands the new
// table to its owner to save, sends what changed here, and keeps the new state only for what the
// server confirmed, so that a sync cut anywhere is finished by the next one. What it decides is
// the plan's (syncplan.h); the engine asks, waits and hands on.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "sync/caldavclient.h"
#include "sync/syncplan.h"
#include "sync/syncstate.h"
#include "sync/taskcollection.h"

// A task the server would not give or take, with a status of refusal no sync meets otherwise
// (another 4xx): what changed on either side waits, and the user is told which task it is.
struct RefusedTask {
    QString href;
    QString text;        // as the user sees it; the item's name when this side never had it
    bool write = false;  // true: its change here was refused; false: its version there
    int httpStatus = 0;
};

// How a sync ended, for the one line the companion prints and the caption of the window.
struct SyncReport {
    DavError error;           // None: synced
    bool saveFailed = false;  // the table could not be saved (before the writes: none was sent)
    QString stateError;       // the state could not be written (the next sync pairs by content)
    int sent = 0;             // items written to the server
    int received = 0;         // tasks here changed or added from the server
    int keptExcluded = 0;     // versions that lost a conflict, kept as excluded tasks
    int leftForRoom = 0;      // server tasks not taken: the table is full
    std::vector<RefusedTask> refused;  // each once, in the order met
    bool ok() const { return error.ok() && !saveFailed && stateError.isEmpty(); }
};

// What the engine needs of the list: its table now, when its file was last written, and a way
// to take a new table through the document's own save.
struct SyncedList {
    std::function<std::vector<Task>()> read;
    std::function<CTime()> written;
    // Saves the new table; false when the save failed or was refused (reported by the save).
    std::function<bool(const std::vector<Task>&)> apply;
    // Called before the table is read; the sync goes on once go is called. A window holds it
    // while a dialog works on the tasks. Empty: at once.
    std::function<void(std::function<void()> go)> whenFree;
};

class SyncEngine : public QObject {
public:
    SyncEngine(SyncedList list, QString statePath, QUrl collection, DavSettings settings,
               QObject* parent = nullptr);
    SyncEngine(SyncedList list, QString statePath, std::unique_ptr<TaskCollection> collection,
               QObject* parent = nullptr);
    ~SyncEngine() override;

    void Run(std::function<void(const SyncReport&)> done);

    // A task's new UID; random unless a test says otherwise.
    void SetUidMaker(std::function<QByteArray()> newUid) { m_newUid = std::move(newUid); }

private:
    void Start();
    void FetchChanges(const QByteArray& token, bool tokenRetried);
    void ListAll();
    void FetchEverything();
    // The hrefs refused last round, asked of the items themselves, before the bodies are fetched.
    void LookUpRefused(const QStringList& wanted);
    void FetchBodies(const QStringList& hrefs);
    void MergeWhenFree();
    void Merge();
    // Takes the server's side, in `in`, for each write of the plan that cannot be built.
    bool LeaveUnbuildable(MergeInput& in);
    void Send();
    void SendOne(size_t index, const QByteArray& object);
    // The writes that wait for write `index`: sent once it went through, else refused with it.
    void Release(size_t index, bool sent);
    void Sent(size_t index, const QByteArray& object, const DavError& error,
              const QByteArray& etag);
    void Finish();
    void Keep();  // writes the state, then ends or starts another round
    // The tasks whose upload the server confirmed are marked in the ledger as held by it: a
    // record of this sync lost from here on does not make them new here again.
    void MarkUploadsHeld();
    void GoOn();
    void Fail(const DavError& error);
    void NoteRefused(RefusedTask task);

    SyncedList m_list;
    QString m_statePath;
    std::unique_ptr<TaskCollection> m_server;
    QUrl m_collection;
    std::function<void(const SyncReport&)> m_done;
    std::function<QByteArray()> m_newUid;

    SyncState m_state;
    ServerSnapshot m_remote;
    QByteArray m_newToken;
    bool m_fetchedAny = false;
    MergeResult m_merge;
    size_t m_writesLeft = 0;
    std::vector<bool> m_madeCopy;        // per write: sent again already under a UID of its own
    std::vector<SyncedItem> m_uploaded;  // the entries of the creates the server confirmed
    bool m_preconditionFailed = false;
    QStringList m_refused;             // hrefs whose writes were refused (412) this round
    QStringList m_lookUp;              // the ones refused last round, to ask about this one
    bool m_madeAny = false;            // the server took an item this round made
    bool m_tokenPassesWrites = false;  // the token to keep was read after this round's writes
    bool m_changedMeanwhile = false;   // another client wrote while this sync sent
    int m_round = 0;
    SyncReport m_report;
};
