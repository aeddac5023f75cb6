// The ledger's rules, apart from any file: the fingerprints of a task and of a whole table, and
// how a table that changed without the ledger is paired with what the ledger knew, by evidence.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/cstring.h"
#include "framework/ctime.h"
#include "store/ledgerentry.h"

// The image of a table a ledger describes: a 128-bit fingerprint of every record in order.
struct ImageDigest {
    uint64_t a = 0;
    uint64_t b = 0;
    bool operator==(const ImageDigest& o) const { return a == o.a && b == o.b; }
    bool operator!=(const ImageDigest& o) const { return !(*this == o); }
};

TaskPrint PrintOf(const CString& text, CTime time, int showTime, int mark, int state,
                  CTime doneTime);

// The digest of the table whose slots 0 .. count - 1 carry these prints.
ImageDigest DigestOf(const LedgerEntry* entries, int count);
// The same from the prints' records laid out as the digest hashes them: records[0] the count,
// records[1 + i] the record of slot i.
ImageDigest DigestOfRecords(const std::vector<uint64_t>& records);

// For each task of after, the task of before it is, or -1: found again where it stood with what
// it held, then by what it held anywhere in order, then by less and less of it (its text), then,
// its text edited, by its time, then edited where it stood, then, moved and edited, by order
// among what is left. wholesale is set (and nothing paired) when fewer than half of after are
// found by their texts: another list, not the same one edited.
std::vector<int> PairByEvidence(const std::vector<TaskPrint>& before,
                                const std::vector<TaskPrint>& after, bool* wholesale);

// How a table was joined to its ledger when it was read.
enum class LedgerAttach {
    Matched,     // the ledger described this very table
    Reattached,  // the table changed without it: paired by evidence
    NewList,     // replaced wholesale, or no ledger at all (a copied list): every task is new
};

struct Reattachment {
    std::vector<LedgerEntry> entries;  // one for each task of the table
    LedgerAttach how = LedgerAttach::Reattached;
    int found = 0;  // tasks that kept their identity
};

// Joins the table (prints and item times of its tasks) to what a ledger knew. A task found keeps
// its id, creation and due flag; each field that changed gets changedAt, when the file that
// changed it was written. A task not found is met for the first time: a new id, creation and
// change times unknown, and its date counts as due when it is still ahead of now.
Reattachment Reattach(const std::vector<LedgerEntry>& known, const std::vector<TaskPrint>& prints,
                      const std::vector<int64_t>& itemTimes, int64_t changedAt, int64_t now);

// What a task met for the first time takes as its due flag.
inline bool FirstMetIsDue(int64_t itemTime, int64_t now) {
    return itemTime > now;
}
