#include "support/task_table.h"

#include "framework/archive.h"

bool TaskRecord::operator==(const TaskRecord& other) const {
    return text == other.text && state == other.state && mark == other.mark &&
           showTime == other.showTime && time == other.time && doneTime == other.doneTime;
}

void SetTask(CQuondaDoc& doc, int slot, const TaskRecord& task) {
    doc.m_text[slot] = task.text;
    doc.m_state[slot] = task.state;
    doc.m_mark[slot] = task.mark;
    doc.m_showTime[slot] = task.showTime;
    doc.m_time[slot] = CTime(task.time);
    doc.m_doneTime[slot] = CTime(task.doneTime);
}

int AddTask(CQuondaDoc& doc, const TaskRecord& task) {
    const int slot = doc.m_count;
    SetTask(doc, slot, task);
    doc.m_count = slot + 1;
    return slot;
}

TaskRecord TaskAt(const CQuondaDoc& doc, int slot) {
    return {doc.m_text[slot],     doc.m_state[slot],          doc.m_mark[slot],
            doc.m_showTime[slot], doc.m_time[slot].GetTime(), doc.m_doneTime[slot].GetTime()};
}

bool SameTables(const CQuondaDoc& a, const CQuondaDoc& b) {
    if (a.m_count != b.m_count) return false;
    for (int slot = 0; slot < a.m_count; ++slot) {
        if (!(TaskAt(a, slot) == TaskAt(b, slot))) return false;
    }
    return true;
}

QByteArray TableToBytes(CQuondaDoc& doc) {
    QByteArray bytes;
    CArchive ar(&bytes);
    doc.Serialize(ar);
    ar.Flush();
    return bytes;
}
