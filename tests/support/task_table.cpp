#include "support/task_table.h"

#include <ostream>
#include <utility>

#include "support/document_bytes.h"

bool TaskRecord::operator==(const TaskRecord& other) const {
    return text == other.text && state == other.state && mark == other.mark &&
           showTime == other.showTime && time == other.time && doneTime == other.doneTime;
}

void PrintTo(const TaskRecord& task, std::ostream* os) {
    *os << "{\"";
    for (const char c : task.text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            *os << c;
        } else {
            const char digits[] = "0123456789ABCDEF";
            *os << "\\x" << digits[byte >> 4] << digits[byte & 0xF];
        }
    }
    *os << "\", state " << task.state << ", mark " << task.mark << ", showTime " << task.showTime
        << ", time " << task.time << ", doneTime " << task.doneTime << '}';
}

void SetTask(CQuondaDoc& doc, int slot, const TaskRecord& task) {
    doc.m_text[slot] = task.text;
    doc.m_state[slot] = task.state;
    doc.m_mark[slot] = task.mark;
    doc.m_showTime[slot] = task.showTime;
    doc.m_time[slot] = CTime(task.time);
    doc.m_doneTime[slot] = CTime(task.doneTime);
    doc.m_ledger[slot].due = task.due;
}

int AddTask(CQuondaDoc& doc, const TaskRecord& task) {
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
    for (const char* text : texts) AddTask(*doc, {text, TASK_OPEN, 0, 0, 1735606800, 0});
    return doc;
}

TaskRecord TaskAt(const CQuondaDoc& doc, int slot) {
    return {doc.m_text[slot],     doc.m_state[slot],          doc.m_mark[slot],
            doc.m_showTime[slot], doc.m_time[slot].GetTime(), doc.m_doneTime[slot].GetTime(),
            doc.IsDueDate(slot)};
}

bool SameTables(const CQuondaDoc& a, const CQuondaDoc& b) {
    if (a.m_count != b.m_count) return false;
    for (int slot = 0; slot < a.m_count; ++slot) {
        if (TaskAt(a, slot) != TaskAt(b, slot)) return false;
    }
    return true;
}

QByteArray TableToBytes(CQuondaDoc& doc) {
    return DocumentBytes(doc);
}

std::unique_ptr<CQuondaDoc> FullTable(const std::function<TaskRecord(int slot)>& task) {
    auto doc = std::make_unique<CQuondaDoc>();
    for (int s = 0; s < MAX_TASKS; ++s) AddTask(*doc, task(s));
    return doc;
}

TaskRecord NumberedTask(int i, CString text, int state) {
    constexpr int64_t kStart = 1700000000;
    return {std::move(text),           state, i % 3 == 0 ? 1 : 0, i % 2, kStart + int64_t{i} * 3600,
            kStart + int64_t{i} * 1800};
}
