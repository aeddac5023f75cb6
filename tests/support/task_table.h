// Task tables for tests, benchmarks and fuzzers: a task as one record, added to a table, read
// back, compared and written out as the bytes of a task file, and full tables generated for
// measuring.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>

#include "framework/cstring.h"
#include "store/quondadoc.h"

struct TaskRecord {
    CString text;
    int state = TASK_OPEN;
    int mark = 0;
    int showTime = 0;
    int64_t time = 0;
    int64_t doneTime = 0;
    // The ledger's due flag: a table made here holds due dates unless a test says otherwise.
    bool due = true;

    // The six fields of the file; the due flag is the ledger's.
    bool operator==(const TaskRecord& other) const;
    bool operator!=(const TaskRecord& other) const { return !(*this == other); }
};
// For test failures: the fields in order, the text as escaped bytes.
void PrintTo(const TaskRecord& task, std::ostream* os);

// A table of open tasks with these texts, in order, all made at 2024-12-31 09:00 JST.
std::unique_ptr<CQuondaDoc> TableOf(std::initializer_list<const char*> texts);
// Fills slot m_count with task, with an identity of its own, and counts it; returns the slot.
int AddTask(CQuondaDoc& doc, const TaskRecord& task);
// Fills slot with task without touching m_count.
void SetTask(CQuondaDoc& doc, int slot, const TaskRecord& task);
TaskRecord TaskAt(const CQuondaDoc& doc, int slot);
// The same count and the same used slots; slots above the count play no part.
bool SameTables(const CQuondaDoc& a, const CQuondaDoc& b);
// The task file of the table, as a save writes it.
QByteArray TableToBytes(CQuondaDoc& doc);

// A table with every slot used, slot i holding task(i).
std::unique_ptr<CQuondaDoc> FullTable(const std::function<TaskRecord(int slot)>& task);
// Task i of a generated table: item times an hour apart and finish times half an hour apart
// from 2023-11-14 22:13:20 UTC, every other task showing its time, every third one marked.
TaskRecord NumberedTask(int i, CString text, int state);
