// SyncLink: which task collection a list file is linked to, and how to reach it, kept per list
// in the user's configuration folder ($XDG_CONFIG_HOME/Quonda/sync.ini), never in the list
// file. No password is ever kept here: that is the secret store's.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

struct SyncLink {
    QUrl url;                // as the user gave it: a server, a principal or the collection
    QUrl collection;         // the collection found or made from it
    QString collectionName;  // its display name, to show it by before the server is asked
    QString user;
    QString caFile;           // a CA certificate file trusted beside the system's
    QByteArray pinnedSha256;  // a server certificate the user chose to trust (hex)
};

std::optional<SyncLink> LoadSyncLink(const QString& listFile);
// False when the settings file cannot be written.
bool SaveSyncLink(const QString& listFile, const SyncLink& link);
bool RemoveSyncLink(const QString& listFile);
