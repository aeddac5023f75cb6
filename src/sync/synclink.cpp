/*
 * Keeps each list's link as one group of strings in a single settings file shared by every list.
 * Loading, saving and removing find the group through the same hash of the list's path, so all
 * three must go on deriving it the same way. Each call opens the settings anew and holds nothing
 * between calls.
 */
#include "sync/synclink.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSettings>

#include "framework/ownfiles.h"
#include "sync/syncstate.h"

namespace {

QString LinksFile() {
    return OwnFilesFolder(OwnFiles::Config) + QStringLiteral("/sync.ini");
}

// One group a list, named by a hash of its path: QSettings keys cannot hold every path.
QString GroupOf(const QString& listFile) {
    // The first 32 hex digits keep 128 bits of the hash. Changing the length or the hash would
    // orphan every group already saved.
    return QString::fromLatin1(
        QCryptographicHash::hash(SyncKeyOf(listFile).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(32));
}

}  // namespace

std::optional<SyncLink> LoadSyncLink(const QString& listFile) {
    QSettings settings(LinksFile(), QSettings::IniFormat);
    settings.beginGroup(GroupOf(listFile));
    // This key marks a link as present, since a group that was never written or was removed simply
    // has no keys.
    if (!settings.contains(QStringLiteral("collection"))) return std::nullopt;
    SyncLink link;
    link.url = QUrl(settings.value(QStringLiteral("url")).toString());
    link.collection = QUrl(settings.value(QStringLiteral("collection")).toString());
    link.collectionName = settings.value(QStringLiteral("collectionName")).toString();
    link.user = settings.value(QStringLiteral("user")).toString();
    link.caFile = settings.value(QStringLiteral("caFile")).toString();
    link.pinnedSha256 = settings.value(QStringLiteral("pinnedSha256")).toString().toLatin1();
    // An empty string also makes an invalid QUrl, so a blank collection counts as no link.
    if (!link.collection.isValid()) return std::nullopt;
    return link;
}

bool SaveSyncLink(const QString& listFile, const SyncLink& link) {
    QSettings settings(LinksFile(), QSettings::IniFormat);
    settings.beginGroup(GroupOf(listFile));
    // An empty key removes the whole current group. Without this, an optional value not written
    // below, such as an old caFile, would live on from the earlier link.
    settings.remove(QString());
    // The file's path for a person reading the settings; the group's name is what counts.
    settings.setValue(QStringLiteral("file"), SyncKeyOf(listFile));
    settings.setValue(QStringLiteral("url"), link.url.toString());
    settings.setValue(QStringLiteral("collection"), link.collection.toString());
    if (!link.collectionName.isEmpty())
        settings.setValue(QStringLiteral("collectionName"), link.collectionName);
    settings.setValue(QStringLiteral("user"), link.user);
    if (!link.caFile.isEmpty()) settings.setValue(QStringLiteral("caFile"), link.caFile);
    if (!link.pinnedSha256.isEmpty())
        settings.setValue(QStringLiteral("pinnedSha256"), QString::fromLatin1(link.pinnedSha256));
    settings.endGroup();
    // Writes to the file now, as status() could not yet tell of a failure while the values wait in
    // memory.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool RemoveSyncLink(const QString& listFile) {
    QSettings settings(LinksFile(), QSettings::IniFormat);
    settings.remove(GroupOf(listFile));
    settings.sync();
    return settings.status() == QSettings::NoError;
}
