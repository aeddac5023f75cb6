#include <QCryptographicHash>
#include <map>

#include "cli/export/exporters.h"
#include "sync/vtodo.h"

namespace {

// A task the ledger keeps is its identity, whatever is edited. Without one (a list whose ledger
// could not be kept), what travels with a task through a move is its text and its item time (the
// moment it was added, unless edited), and neither changes when it is finished, restored or
// excluded. So the UID is then a hash of the two; tasks alike in both are told apart by their
// order among themselves, which no move changes (exchanging two of them changes nothing either).
// Editing the text or the time then makes a new UID.
QByteArray Uid(const Task& task, int occurrence) {
    if (!task.ledger.id.IsNull()) return task.ledger.id.ToString().toLatin1() + "@quonda";
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const int64_t t = task.time.GetTime();
    char timeBytes[8];
    for (int i = 0; i < 8; ++i)
        timeBytes[i] = static_cast<char>((static_cast<uint64_t>(t) >> (8 * i)) & 0xFF);
    hash.addData(QByteArrayView(timeBytes, 8));
    hash.addData(QByteArrayView(task.text.data(), static_cast<qsizetype>(task.text.size())));
    QByteArray uid = hash.result().toHex().left(32);
    if (occurrence > 1) uid += "-" + QByteArray::number(occurrence);
    return uid + "@quonda";
}

}  // namespace

// The tasks as a sync would make them on a server, in one calendar, in table order.
std::string ExportIcs(const std::vector<Task>& tasks, CTime now) {
    std::vector<NewTask> items;
    items.reserve(tasks.size());
    std::map<std::pair<int64_t, CString>, int> seen;
    for (const Task& task : tasks) {
        const int occurrence = ++seen[{task.time.GetTime(), task.text}];
        NewTask item;
        item.uid = Uid(task, occurrence);
        item.task.text = task.text;
        item.task.wholeText = task.wholeText;
        item.task.state = task.state;
        item.task.mark = task.mark != 0 ? 1 : 0;
        item.task.showTime = task.showTime != 0 ? 1 : 0;
        item.task.time = task.time;
        item.task.doneTime = task.doneTime;
        item.sortOrder = static_cast<qint64>(items.size());
        item.due = task.ledger.due;
        items.push_back(std::move(item));
    }
    return NewVCalendar(items, now).toStdString();
}
