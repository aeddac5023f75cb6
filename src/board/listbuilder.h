// Turns the task table and the six keyword filters into the rows of the to-do list and the did
// list, each row with the slot it shows. Window-free: the board view writes the result into its
// list boxes and row maps.
#pragma once

#include <array>
#include <vector>

#include "framework/cstring.h"
#include "framework/ctime.h"

class CQuondaDoc;

constexpr int FILTER_COUNT = 6;

// A filter as the list building sees it: whether its box is ticked, and its stored text.
struct FilterSetting {
    bool ticked = false;
    CString text;
};
using FilterSettings = std::array<FilterSetting, FILTER_COUNT>;

struct ListRow {
    CString text;
    int slot;
};

struct ListRows {
    std::vector<ListRow> open;  // to-do list, control 1000
    std::vector<ListRow> done;  // did list, control 1001
};

// The date of a row prefix, for every list that heads its rows with a date: "%2d/%2d/%2d" of
// the year modulo 100, the month and the day.
void AppendRowDate(CString& row, const LocalTimeFields& t);
// " %2d:%2d" of the hour and the minute.
void AppendRowHourMinute(CString& row, const LocalTimeFields& t);

bool AnyFilterTicked(const FilterSettings& filters);

// True when text holds needle at a character boundary of code page 932. Bytes compare exactly.
bool ContainsAtCharBoundary(const CString& text, const CString& needle);

// Passes when no filter is ticked, or when a ticked filter with a non-empty text is contained
// in the item text. A ticked filter without text matches nothing.
bool MatchesFilters(const CString& itemText, const FilterSettings& filters);

ListRows BuildListRows(const CQuondaDoc& doc, const FilterSettings& filters);
