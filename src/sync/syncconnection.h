// What both programs make of a list's link to reach its server: the key of the password in the
// secret store, the client's settings, and unlinking the list.
#pragma once

#include <QString>

#include "sync/caldavclient.h"
#include "sync/synclink.h"

// The key of the link's password: one per user and collection, or the URL given while no
// collection was found yet.
QString PasswordKeyOf(const SyncLink& link);

// The client's settings for the link with password: its user, its pinned certificate and the
// certificates of its CA file. False, with the reason in why, when the CA file cannot be used;
// settings then hold the rest.
bool SettingsOfLink(const SyncLink& link, const QString& password, DavSettings* settings,
                    QString* why);

// Forgets the list's link and the record of its last sync. The password stays in the store:
// the same login may serve other lists.
void UnlinkList(const QString& listFile);
