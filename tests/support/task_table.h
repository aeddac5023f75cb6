// Task tables for tests, benchmarks and fuzzers: a task made in one line, added to a table, read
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

// A task for a test's table, its fields in the order tests write them, its item and finish
// times in seconds, and the ledger's due flag: a table made here holds due dates unless a test
// says otherwise.
Task TaskOf(CString text, int state = TASK_OPEN, int mark = 0, int showTime = 0, int64_t time = 0,
            int64_t doneTime = 0, bool due = true);

// For expectations: the six fields of the file alike (Task::SameFields). The ledger's part is
// the business of the tests that look at it.
bool operator==(const Task& a, const Task& b);
inline bool operator!=(const Task& a, const Task& b) {
    return !(a == b);
}
// For test failures: the fields in order, the text as escaped bytes, and the due flag.
void PrintTo(const Task& task, std::ostream* os);

// A table of open tasks with these texts, in order, all made at 2024-12-31 09:00 JST.
std::unique_ptr<CQuondaDoc> TableOf(std::initializer_list<const char*> texts);
// Fills slot m_count with task's six fields and due flag, with an identity of its own, and
// counts it; returns the slot.
int AddTask(CQuondaDoc& doc, const Task& task);
// Fills slot with task's six fields and due flag, the rest of the slot's ledger entry kept,
// without touching m_count.
void SetTask(CQuondaDoc& doc, int slot, const Task& task);
// CQuondaDoc::GetTask, for symmetry with the two above.
Task TaskAt(const CQuondaDoc& doc, int slot);
// The same count and the same used slots; slots above the count play no part.
bool SameTables(const CQuondaDoc& a, const CQuondaDoc& b);
// The task file of the table, as a save writes it.
QByteArray TableToBytes(CQuondaDoc& doc);

// A table with every slot used, slot i holding task(i).
std::unique_ptr<CQuondaDoc> FullTable(const std::function<Task(int slot)>& task);
// Task i of a generated table: item times an hour apart and finish times half an hour apart
// from 2023-11-14 22:13:20 UTC, every other task showing its time, every third one marked.
Task NumberedTask(int i, CString text, int state);
