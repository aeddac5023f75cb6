// The ledger's file beside a list: a snapshot of every entry with the digest of the table it
// describes, followed by a journal of the saves since. A save appends what it is about to
// write before the list file is replaced and a mark once it was, so that a save cut anywhere
// (a kill, a crash) leaves a ledger that describes the list as it then is, old or new. The texts
// kept whole travel in records of their own and in what an intent adds after its entries, which
// a version of the ledger without them passes over.
#pragma once

#include <QString>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "store/ledger.h"

struct LedgerImage {
    ImageDigest digest;
    // This version of the ledger: its snapshot's, or the last save applied to it. Two versions
    // may describe the same table (an undo), so saves name the version they continue.
    TaskId version;
    std::vector<LedgerEntry> entries;  // one for each task of the table, in slot order
    // The texts kept whole (store/wholetext.h), by identity.
    std::map<TaskId, QString> wholeTexts;
};

// One save as the journal holds it: the entries it changed and the table it made.
struct LedgerIntent {
    TaskId nonce;        // ties the mark of a finished save to its intent; the version it makes
    TaskId base;         // the version of the ledger the save continues
    ImageDigest result;  // the table it writes
    int count = 0;
    std::vector<std::pair<int, LedgerEntry>> changes;
    // Texts kept whole that the save sets; an empty one is no longer kept.
    std::vector<std::pair<TaskId, QString>> wholeTexts;
};

struct LedgerRead {
    // The ledger's latest state; with matches, the state of exactly the table asked about.
    LedgerImage image;
    bool matches = false;
    qint64 snapshotBytes = 0;
    qint64 journalBytes = 0;  // after the snapshot: when to fold the journal into a new one
    QString why;              // why nothing could be read (empty: there was no ledger)
};

// $XDG_DATA_HOME/Quonda/ledger/<key hash>.state, beside the list's other state.
QString LedgerPathOf(const QString& listFile);

// Nothing when there is no ledger or it cannot be read (damaged, of another version): the list
// then gets a ledger anew. A journal cut inside a record ends where the last whole one ends.
std::optional<LedgerRead> ReadLedgerFile(const QString& path, const ImageDigest& table);

// The whole ledger anew, in place of the old one at once. Throws CFileException.
void WriteLedgerSnapshot(const QString& path, const LedgerImage& image);
// Appended to the journal; the bytes added. Throw CFileException, also when there is no ledger
// file to append to.
qint64 AppendLedgerIntent(const QString& path, const LedgerIntent& intent);
qint64 AppendLedgerDone(const QString& path, const TaskId& nonce);
// The bytes of a snapshot of count entries.
qint64 LedgerSnapshotBytes(int count);
