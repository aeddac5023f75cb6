/*
 * Settles on one collection from a single discovery: an exact URL match wins over a name match,
 * and only when both fail is a collection made. Each path ends in one call of done.
 */
#include "sync/linking.h"

QString CollectionName(const CollectionInfo& info) {
    if (!info.displayName.isEmpty()) return info.displayName;
    QString path = info.url.path();
    // "/cal/home/tasks/" gives "tasks"; with the slash left on, the part after the last one would
    // be empty.
    if (path.endsWith('/')) path.chop(1);
    return path.mid(path.lastIndexOf('/') + 1);
}

void FindOrMakeCollection(CalDavClient& client, const QUrl& url, const QString& wanted,
                          const QString& listName,
                          std::function<void(const DavError&, const CollectionInfo&)> done) {
    // client is captured by reference and must live until the answer comes; the other arguments
    // are copied.
    client.Discover(
        url, [&client, url, wanted, listName, done](
                 const DavError& error, const QList<CollectionInfo>& found, const QUrl& homeSet) {
            if (!error.ok()) {
                done(error, {});
                return;
            }
            // The URL of a task collection itself needs no name.
            const QUrl given = url.adjusted(QUrl::StripTrailingSlash);
            for (const CollectionInfo& info : found)
                if (info.holdsTasks && info.url.adjusted(QUrl::StripTrailingSlash) == given) {
                    done(DavError(), info);
                    return;
                }
            const QString name = wanted.isEmpty() ? listName : wanted;
            // Names need not be unique: the first match in the server's order is taken.
            for (const CollectionInfo& info : found)
                if (info.holdsTasks && CollectionName(info) == name) {
                    done(DavError(), info);
                    return;
                }
            if (!homeSet.isValid() || homeSet.isEmpty()) {
                DavError missing;
                missing.kind = DavError::NotFound;
                missing.message = QStringLiteral("no calendar home on the server");
                done(missing, {});
                return;
            }
            client.MakeCalendar(homeSet, name, [name, done](const DavError& e, const QUrl& made) {
                // done runs on failure too, with the name filled in, so the error must be checked
                // first.
                done(e, CollectionInfo{made, name, true, false});
            });
        });
}
