#include "remind/remindermemory.h"

#include <QDataStream>
#include <QFile>

#include "framework/diskfile.h"
#include "store/liststate.h"

namespace {

constexpr quint32 kMagic = 0x51524d31;  // "QRM1"
constexpr quint32 kVersion = 1;
// More would be no memory a person made by hand; a damaged count must not allocate.
constexpr quint32 kMostSnoozes = 100000;

}  // namespace

QString ReminderMemoryPath(const QString& listFile) {
    return ListStatePath(QStringLiteral("reminders"), listFile);
}

std::optional<ReminderMemory> LoadReminderMemory(const QString& path, QString* error) {
    QFile file(path);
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
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion ||
        count > kMostSnoozes) {
        if (error) *error = QStringLiteral("not a reminder memory of this version");
        return std::nullopt;
    }
    memory.remindedUpTo = upTo;
    for (quint32 i = 0; i < count; ++i) {
        QByteArray text;
        qint64 itemTime = 0, at = 0;
        in >> text >> itemTime >> at;
        memory.snoozes.push_back(
            {ReminderKey{CString(text.constData(), static_cast<size_t>(text.size())), itemTime},
             at});
    }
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
        out << kMagic << kVersion << qint64(memory.remindedUpTo) << quint32(memory.snoozes.size());
        for (const Snooze& snooze : memory.snoozes) {
            const CString& text = snooze.task.text;
            out << QByteArray(text.data(), static_cast<qsizetype>(text.size()))
                << qint64(snooze.task.itemTime) << qint64(snooze.at);
        }
    }
    SaveWholeFile(path, bytes);
}
