/*
 * Stores the state of a sync in a binary file: a header with magic and version, the collection,
 * token and item count, then the items one after another, each with its server copy inline. There
 * are no field names or lengths to skip by, so the reader must take fields in exactly the order
 * and width the writer put them. A damaged file is refused whole rather than read in part.
 */
#include "sync/syncstate.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>

#include "framework/diskfile.h"
#include "framework/fileexception.h"
#include "store/bytehash.h"

namespace {

constexpr quint32 kMagic = 0x51534e43;  // "QSNC"
// 2: each task's identity in the ledger and its due flag. A state of version 1 still reads, its
// tasks without identities, which the next sync finds again by their content once.
constexpr quint32 kVersion = 2;
constexpr quint32 kFirstVersion = 1;

// Casts to fixed widths so the layout does not hang on the platform's types. Identity and due flag
// are not written here: they follow the server copy in SaveSyncState, and adding them here would
// break version 1 files.
void WriteTask(QDataStream& out, const Task& t) {
    out << QByteArray(t.text.data(), static_cast<qsizetype>(t.text.size())) << qint32(t.state)
        << qint32(t.mark) << qint32(t.showTime) << qint64(t.time.GetTime())
        << qint64(t.doneTime.GetTime());
}

// Mirrors WriteTask field for field. It does not check the stream itself; LoadSyncState looks at
// the status afterwards.
Task ReadTask(QDataStream& in) {
    QByteArray text;
    qint32 state = 0, mark = 0, showTime = 0;
    qint64 time = 0, doneTime = 0;
    in >> text >> state >> mark >> showTime >> time >> doneTime;
    Task t;
    t.text = text.toStdString();
    t.state = state;
    t.mark = mark;
    t.showTime = showTime;
    t.time = CTime(time);
    t.doneTime = CTime(doneTime);
    return t;
}

}  // namespace

// Strips trailing slashes first, so the same collection written with or without one gets the same
// tag. A masked hash of 0 becomes 1, so a tag is never 0.
uint32_t CollectionTag(const QUrl& collection) {
    const QByteArray url = collection.adjusted(QUrl::StripTrailingSlash).toEncoded();
    const uint32_t tag =
        uint32_t(HashBytes(url.constData(), size_t(url.size()), 0x546167)) & kCollectionTagMask;
    return tag != 0 ? tag : 1;
}

QString SyncStatePath(const QString& listFile) {
    return ListStatePath(QStringLiteral("sync"), listFile);
}

std::optional<SyncState> LoadSyncState(const QString& path, QString* error) {
    QFile file(path);
    // No file is no error: nullopt comes back with error untouched, which tells a first sync from
    // a state that could not be read.
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return std::nullopt;
    }
    QDataStream in(&file);
    // Pins the encoding, as Qt's default changes between releases. It must match the version set
    // in SaveSyncState.
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0;
    in >> magic >> version;
    if (magic != kMagic || version < kFirstVersion || version > kVersion) {
        if (error) *error = QStringLiteral("not a sync state of this version");
        return std::nullopt;
    }
    SyncState state;
    QString collection;
    quint32 count = 0;
    in >> collection >> state.syncToken >> count;
    state.collection = QUrl(collection);
    // Each entry takes more than a byte, so a count beyond the file's size is damage, not a
    // reason to reserve memory.
    if (count > static_cast<quint64>(file.size())) {
        if (error) *error = QStringLiteral("damaged sync state");
        return std::nullopt;
    }
    state.items.reserve(count);
    // Stops at the first failed read, so a file cut short does not go on yielding blank items up
    // to count.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        SyncedItem item;
        qint32 slot = 0;
        qint64 sortOrder = 0;
        bool timeDerived = false, goneThere = false;
        QByteArray object;
        in >> item.uid >> item.href >> item.etag;
        item.task = ReadTask(in);
        in >> slot >> sortOrder >> timeDerived >> goneThere >> object;
        // Version 1 items end at the object. Reading on would eat into the next item and throw off
        // all that follow.
        if (version >= 2) {
            quint64 high = 0, low = 0;
            bool due = false;
            in >> high >> low >> due;
            item.id = TaskId{high, low};
            // The identity is held twice, in the entry and in its task's ledger, though the file
            // has it once.
            item.task.ledger.id = item.id;
            item.task.ledger.due = due;
        }
        item.slot = slot;
        item.sortOrder = sortOrder;
        item.timeDerived = timeDerived;
        item.goneThere = goneThere;
        // An empty object stands for no copy kept, so it gets no map entry, just as the writer
        // found none.
        if (!object.isEmpty()) state.objects[item.href] = object;
        state.items.push_back(std::move(item));
    }
    // Bytes left over after the last item mean a wrong count or layout, and are refused like a
    // short file.
    if (in.status() != QDataStream::Ok || !in.atEnd()) {
        if (error) *error = QStringLiteral("damaged sync state");
        return std::nullopt;
    }
    return state;
}

void SaveSyncState(const QString& path, const SyncState& state) {
    QByteArray bytes;
    {
        // Builds the whole state in memory first, so the file is handed over in one piece. The
        // block ends the stream before bytes is used.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << kMagic << kVersion << state.collection.toString() << state.syncToken
            << quint32(state.items.size());
        for (const SyncedItem& item : state.items) {
            out << item.uid << item.href << item.etag;
            WriteTask(out, item.task);
            // Copies are reached through the items, so one whose href no item bears is not saved.
            auto object = state.objects.find(item.href);
            out << qint32(item.slot) << qint64(item.sortOrder) << item.timeDerived << item.goneThere
                << (object == state.objects.end() ? QByteArray() : object->second)
                << quint64(item.id.high) << quint64(item.id.low) << item.task.ledger.due;
        }
    }
    SaveWholeFile(path, bytes);
}
