/*
 * Keeps in a binary file how far the reminders have been told and which snoozes are pending.
 * Loading checks the header, then reads the entries, and returns a memory only if the data ends
 * exactly where the count says. Loading and saving must agree on field order, widths and stream
 * version.
 */
#include "remind/remindermemory.h"

#include <QDataStream>
#include <QFile>

#include "framework/diskfile.h"
#include "store/liststate.h"

namespace {

constexpr quint32 kMagic = 0x51524d31;  // "QRM1"
// 2: snoozes by the task's identity. A memory of 1 (snoozes by text) keeps how far it told and
// drops its snoozes, which are ten minutes long.
constexpr quint32 kVersion = 2;
// More would be no memory a person made by hand; a damaged count must not allocate.
constexpr quint32 kMostSnoozes = 100000;

}  // namespace

QString ReminderMemoryPath(const QString& listFile) {
    return ListStatePath(QStringLiteral("reminders"), listFile);
}

std::optional<ReminderMemory> LoadReminderMemory(const QString& path, QString* error) {
    QFile file(path);
    // A missing file leaves error untouched, unlike one that cannot be opened or read.
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return std::nullopt;
    }
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0, count = 0;
    ReminderMemory memory;
    qint64 upTo = 0;
    in >> magic >> version >> upTo >> count;
    if (in.status() != QDataStream::Ok || magic != kMagic ||
        (version != kVersion && version != 1) || count > kMostSnoozes) {
        if (error) *error = QStringLiteral("not a reminder memory of this version");
        return std::nullopt;
    }
    memory.remindedUpTo = upTo;
    for (quint32 i = 0; i < count; ++i) {
        // The old fields must still be read to reach the next entry and, at last, the end of the
        // file.
        if (version == 1) {
            QByteArray text;
            qint64 itemTime = 0, at = 0;
            in >> text >> itemTime >> at;
            continue;
        }
        quint64 high = 0, low = 0;
        qint64 itemTime = 0, at = 0;
        in >> high >> low >> itemTime >> at;
        TaskId id;
        id.high = high;
        id.low = low;
        memory.snoozes.push_back({ReminderKey{id, itemTime}, at});
    }
    // A read that fails in the loop leaves the stream's status bad, so one check afterwards is
    // enough. The end test catches surplus data, such as three entries behind a count of 2.
    if (in.status() != QDataStream::Ok || !in.atEnd()) {
        if (error) *error = QStringLiteral("damaged reminder memory");
        return std::nullopt;
    }
    return memory;
}

void SaveReminderMemory(const QString& path, const ReminderMemory& memory) {
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        // The casts fix the widths: 20 bytes of header and 32 for each snooze, so two snoozes make
        // 84 bytes.
        out << kMagic << kVersion << qint64(memory.remindedUpTo) << quint32(memory.snoozes.size());
        for (const Snooze& snooze : memory.snoozes) {
            out << quint64(snooze.task.id.high) << quint64(snooze.task.id.low)
                << qint64(snooze.task.itemTime) << qint64(snooze.at);
        }
    }
    SaveWholeFile(path, bytes);
}
