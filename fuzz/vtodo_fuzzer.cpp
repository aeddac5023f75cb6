// Reads arbitrary bytes as a calendar object from a server. Whatever is accepted is updated with
// every field changed, as the sync writes a task back; an update made must be accepted again,
// read as the task that was written, and keep the UID.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "store/quondadoc.h"
#include "store/taskcompare.h"
#include "sync/vtodo.h"

namespace {

constexpr CTime kArrived(1735689600);
constexpr CTime kNow(1735700000);

bool HasControlCharacter(const CString& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A zone with daylight saving, so that dates meet its gaps.
    setenv("TZ", "America/New_York", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray object(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    const std::optional<RemoteTask> read = ReadVTodo(object, kArrived, &error);
    if (!read) {
        if (error.isEmpty()) std::abort();
        return 0;
    }

    Task task = read->task;
    task.state = (task.state + 1) % 3;
    task.mark = task.mark ? 0 : 1;
    task.showTime = task.showTime ? 0 : 1;
    task.doneTime = task.state == TASK_OPEN ? CTime() : CTime(task.time.GetTime() + 61);
    const QByteArray updated = UpdateVTodo(object, task, kSyncAll, read->sortOrder + 1, kNow);
    // A damaged object may be refused an update, never given a wrong one.
    if (updated.isEmpty()) return 0;
    const std::optional<RemoteTask> back = ReadVTodo(updated, kArrived, &error);
    if (!back || back->uid != read->uid) std::abort();
    if (!back->hasSortOrder || back->sortOrder != read->sortOrder + 1) std::abort();
    // A text with control characters is written with spaces in their place.
    if (HasControlCharacter(task.text)) task.text = back->task.text;
    if (!SameInEffect(back->task, task)) std::abort();
    return 0;
}
