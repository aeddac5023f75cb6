/*
 * Builds, compares and prints tasks and task tables for tests. Tables grow through AddTask, which
 * fills the slot at m_count through SetTask and only then counts it, so TableOf and FullTable get
 * their order from the order of their calls. Reading goes through TaskAt, on which SameTables
 * rests.
 */
#include "support/task_table.h"

#include <ostream>
#include <utility>

#include "support/document_bytes.h"

Task TaskOf(CString text, int state, int mark, int showTime, int64_t time, int64_t doneTime,
            bool due) {
    Task task;
    task.text = std::move(text);
    task.state = state;
    task.mark = mark;
    task.showTime = showTime;
    task.time = CTime(time);
    task.doneTime = CTime(doneTime);
    task.ledger.due = due;
    return task;
}

bool operator==(const Task& a, const Task& b) {
    return a.SameFields(b);
}

void PrintTo(const Task& task, std::ostream* os) {
    *os << "{\"";
    for (const char c : task.text) {
        // Plain char may be signed; the unsigned byte keeps both digit indexes within 0 to 15.
        // Byte 0x82 prints as \x82.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            *os << c;
        } else {
            const char digits[] = "0123456789ABCDEF";
            *os << "\\x" << digits[byte >> 4] << digits[byte & 0xF];
        }
    }
    *os << "\", state " << task.state << ", mark " << task.mark << ", showTime " << task.showTime
        << ", time " << task.time.GetTime() << ", doneTime " << task.doneTime.GetTime() << ", due "
        << task.ledger.due << '}';
}

void SetTask(CQuondaDoc& doc, int slot, const Task& task) {
    Task kept = task;
    // The slot's own ledger entry replaces the one in task, so its identity survives; only the due
    // flag is then taken from task.
    kept.ledger = doc.m_ledger[slot];
    kept.ledger.due = task.ledger.due;
    doc.SetTask(slot, kept);
}

// Needs m_count below MAX_TASKS on entry, as the new task goes into slot m_count.
int AddTask(CQuondaDoc& doc, const Task& task) {
    const int slot = doc.m_count;
    SetTask(doc, slot, task);
    // An identity of its own, as the ledger gives every task (the first note of the table may
    // give it another).
    if (doc.m_ledger[slot].id.IsNull()) doc.m_ledger[slot].id = TaskId::Random();
    doc.m_count = slot + 1;
    return slot;
}

std::unique_ptr<CQuondaDoc> TableOf(std::initializer_list<const char*> texts) {
    auto doc = std::make_unique<CQuondaDoc>();
    for (const char* text : texts) AddTask(*doc, TaskOf(text, TASK_OPEN, 0, 0, 1735606800));
    return doc;
}

Task TaskAt(const CQuondaDoc& doc, int slot) {
    return doc.GetTask(slot);
}

bool SameTables(const CQuondaDoc& a, const CQuondaDoc& b) {
    if (a.m_count != b.m_count) return false;
    for (int slot = 0; slot < a.m_count; ++slot) {
        // Compares by SameFields, so tables whose tasks differ only in ledger identity still count
        // as the same.
        if (TaskAt(a, slot) != TaskAt(b, slot)) return false;
    }
    return true;
}

QByteArray TableToBytes(CQuondaDoc& doc) {
    return DocumentBytes(doc);
}

std::unique_ptr<CQuondaDoc> FullTable(const std::function<Task(int slot)>& task) {
    auto doc = std::make_unique<CQuondaDoc>();
    for (int s = 0; s < MAX_TASKS; ++s) AddTask(*doc, task(s));
    return doc;
}

// For i = 3 the mark is 1, showTime is 1, the item time 1700010800 and the finish time 1700005400.
Task NumberedTask(int i, CString text, int state) {
    constexpr int64_t kStart = 1700000000;
    return TaskOf(std::move(text), state, i % 3 == 0 ? 1 : 0, i % 2, kStart + int64_t{i} * 3600,
                  kStart + int64_t{i} * 1800);
}
