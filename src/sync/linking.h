// Linking a list to a task collection: from the URL the user gave (a server, a principal or the
// collection itself) to one collection holding tasks: the one named, else the one named after
// the list file, made with MKCALENDAR when there is none.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

#include "sync/caldavclient.h"

// `wanted` is the collection's name the user asked for (empty: none), `listName` the list
// file's base name. done gets the collection with its name, or the error.
void FindOrMakeCollection(CalDavClient& client, const QUrl& url, const QString& wanted,
                          const QString& listName,
                          std::function<void(const DavError&, const CollectionInfo&)> done);

// The collection's name as a client shows it: its display name, else the last part of its path.
QString CollectionName(const CollectionInfo& info);
