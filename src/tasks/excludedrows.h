// The rows of the excluded-items list: each excluded task with a text, headed by its item date.
// Window-free: the dialog adds the rows to its sorted list box.
#pragma once

#include <vector>

#include "framework/cstring.h"

class CQuondaDoc;

// In slot order. A row is "%2d/%2d/%2d %2d:%2d" (14 bytes) of the item time when the task shows
// its time, "%2d/%2d/%2d" and seven spaces (15 bytes) when not, then the whole text. The year is
// taken modulo 100; no star and no separator form.
std::vector<CString> BuildExcludedRows(const CQuondaDoc& doc);
// The slot of each of those rows, in the same order.
std::vector<int> ExcludedRowSlots(const CQuondaDoc& doc);
