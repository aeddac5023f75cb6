#include "sync/linking.h"

namespace {

// The collection's name as a client shows it: its display name, else the last part of its path.
QString NameOf(const CollectionInfo& info) {
    if (!info.displayName.isEmpty()) return info.displayName;
    QString path = info.url.path();
    if (path.endsWith('/')) path.chop(1);
    return path.mid(path.lastIndexOf('/') + 1);
}

}  // namespace

void FindOrMakeCollection(CalDavClient& client, const QUrl& url, const QString& wanted,
                          const QString& listName,
                          std::function<void(const DavError&, const QUrl&)> done) {
    client.Discover(
        url, [&client, url, wanted, listName, done](
                 const DavError& error, const QList<CollectionInfo>& found, const QUrl& homeSet) {
            if (!error.ok()) {
                done(error, QUrl());
                return;
            }
            // The URL of a task collection itself needs no name.
            const QUrl given = url.adjusted(QUrl::StripTrailingSlash);
            for (const CollectionInfo& info : found)
                if (info.holdsTasks && info.url.adjusted(QUrl::StripTrailingSlash) == given) {
                    done(DavError(), info.url);
                    return;
                }
            const QString name = wanted.isEmpty() ? listName : wanted;
            for (const CollectionInfo& info : found)
                if (info.holdsTasks && NameOf(info) == name) {
                    done(DavError(), info.url);
                    return;
                }
            if (!homeSet.isValid() || homeSet.isEmpty()) {
                DavError missing;
                missing.kind = DavError::NotFound;
                missing.message = QStringLiteral("no calendar home on the server");
                done(missing, QUrl());
                return;
            }
            client.MakeCalendar(homeSet, name, done);
        });
}
