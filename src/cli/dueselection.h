// Which open tasks are due by a moment, and in what order: the heart of `due`, apart from the
// file and the terminal so that tables of tasks and clocks test it directly.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "framework/ctime.h"

class CQuondaDoc;

// The moment up to which tasks count as due: now + within, or without within the last second
// of now's local day. A sum past the 64-bit range stops at its end.
CTime DueLimit(CTime now, std::optional<int64_t> within);

// The slots of the open tasks that have a dated row on the board and are due at or before
// limit: a task that shows its time at that time, a date-only task at the first instant of its
// local day. Overdue ones come first, oldest first (a timed task before now, a date-only task
// of a day before today); then the others by their due moment; equal moments in list order.
// A task whose time cannot be broken down into local fields is never due.
std::vector<int> DueSlots(const CQuondaDoc& doc, CTime now, CTime limit);
