// What the sync remembers of a list between runs, kept in the user's data folder and never in
// the list file: the collection, the server's sync token, every task as both sides held it
// after the last sync, and the server's own copy of each, which later writes change.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <map>
#include <optional>
#include <vector>

#include "store/liststate.h"
#include "sync/merge.h"

struct SyncState {
    QUrl collection;
    QByteArray syncToken;
    std::vector<SyncedItem> items;
    std::map<QString, QByteArray> objects;  // href -> the server's copy as last seen
};

// The collection's tag in the ledger (LedgerEntry::heldIn): never 0, 24 bits.
uint32_t CollectionTag(const QUrl& collection);

// $XDG_DATA_HOME/Quonda/sync/<key hash>.state
QString SyncStatePath(const QString& listFile);

// Nothing when there is no state. A state that cannot be read (damaged, of another version) is
// no state either, with the reason in *error: the next sync pairs the tasks by their content.
std::optional<SyncState> LoadSyncState(const QString& path, QString* error);

// Written whole or not at all, through the same path as the list's own saves. Throws
// CFileException.
void SaveSyncState(const QString& path, const SyncState& state);
