// Task tables for tests, benchmarks and fuzzers: a task as one record, added to a table, read
// back, compared and written out as the bytes of a task file.
#pragma once

#include <QByteArray>
#include <cstdint>

#include "framework/cstring.h"
#include "store/quondadoc.h"

struct TaskRecord {
    CString text;
    int state = TASK_OPEN;
    int mark = 0;
    int showTime = 0;
    int64_t time = 0;
    int64_t doneTime = 0;

    bool operator==(const TaskRecord& other) const;
};

// Fills slot m_count with task and counts it; returns the slot.
int AddTask(CQuondaDoc& doc, const TaskRecord& task);
// Fills slot with task without touching m_count.
void SetTask(CQuondaDoc& doc, int slot, const TaskRecord& task);
TaskRecord TaskAt(const CQuondaDoc& doc, int slot);
// The same count and the same used slots; slots above the count play no part.
bool SameTables(const CQuondaDoc& a, const CQuondaDoc& b);
// The task file of the table, as a save writes it.
QByteArray TableToBytes(CQuondaDoc& doc);
