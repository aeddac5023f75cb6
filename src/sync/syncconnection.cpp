/*
 * Derives the password key and client settings from a list's link, and drops that link with its
 * sync state.
 */
#include "sync/syncconnection.h"

#include <QFile>

#include "sync/passwordstore.h"
#include "sync/syncstate.h"

QString PasswordKeyOf(const SyncLink& link) {
    return PasswordStore::KeyFor(link.collection.isEmpty() ? link.url : link.collection, link.user);
}

bool SettingsOfLink(const SyncLink& link, const QString& password, DavSettings* settings,
                    QString* why) {
    settings->user = link.user;
    settings->password = password;
    // Appends, so pins already in settings stay.
    if (!link.pinnedSha256.isEmpty()) settings->pinnedSha256 << link.pinnedSha256;
    // Without a CA file this succeeds at once and leaves why untouched.
    return link.caFile.isEmpty() || LoadCaFile(link.caFile, &settings->caCertificates, why);
}

void UnlinkList(const QString& listFile) {
    RemoveSyncLink(listFile);
    QFile::remove(SyncStatePath(listFile));
}
