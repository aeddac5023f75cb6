// The date and time that head the rows of the to-do list, the did list and the excluded-items
// list, and the widths of the pieces of a row's head. Every piece has a fixed width: the fields
// it shows are at most two characters wide, the out-of-range mark -1 included.
#pragma once

#include <QString>
#include <cstddef>

#include "framework/cstring.h"
#include "framework/ctime.h"

class CQuondaDoc;

// The star of a marked task, or two spaces in its place.
constexpr size_t kRowMarkWidth = 2;
// "%2d/%2d/%2d" of the year modulo 100, the month and the day.
constexpr size_t kRowDateWidth = 8;
// " %2d:%2d" of the hour and the minute.
constexpr size_t kRowHourMinuteWidth = 6;

void AppendRowDate(CString& row, const LocalTimeFields& t);
void AppendRowHourMinute(CString& row, const LocalTimeFields& t);

// A row of slot's task, its head then its text, as a list shows it: the text whole where the
// ledger keeps it so (CQuondaDoc::ShownText).
QString ShownRow(const CQuondaDoc& doc, int slot, const CString& row);
