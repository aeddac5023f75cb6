// Turns the task table and the six keyword filters into the rows of the to-do list and the did
// list, each row with the slot it shows. Window-free: the board view writes the result into its
// list boxes and row maps.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "framework/cstring.h"

class CQuondaDoc;

constexpr int FILTER_COUNT = 6;

// A filter as the list building sees it: whether its box is ticked, and its stored text.
struct FilterSetting {
    bool ticked = false;
    CString text;
};
using FilterSettings = std::array<FilterSetting, FILTER_COUNT>;

// The rows of one list in order: each a text and the slot it shows. The texts share one
// buffer, so a full list costs a handful of allocations instead of one per row.
class RowList {
public:
    size_t size() const { return m_slots.size(); }
    bool empty() const { return m_slots.empty(); }
    std::string_view text(size_t row) const {
        const size_t begin = row == 0 ? 0 : m_ends[row - 1];
        return std::string_view(m_buffer).substr(begin, m_ends[row] - begin);
    }
    int slot(size_t row) const { return m_slots[row]; }
    const std::vector<int>& rowSlots() const { return m_slots; }

    void reserve(size_t rows, size_t bytes);
    // The text of the row being written: append to it, then close the row with EndRow.
    CString& pending() { return m_buffer; }
    void EndRow(int slot);

private:
    CString m_buffer;
    std::vector<size_t> m_ends;
    std::vector<int> m_slots;
};

struct ListRows {
    RowList open;  // to-do list, control 1000
    RowList done;  // did list, control 1001
};

bool AnyFilterTicked(const FilterSettings& filters);

// True when text holds needle at a character boundary of code page 932. Bytes compare exactly.
bool ContainsAtCharBoundary(const CString& text, const CString& needle);

// Passes when no filter is ticked, or when a ticked filter with a non-empty text is contained
// in the item text. A ticked filter without text matches nothing.
bool MatchesFilters(const CString& itemText, const FilterSettings& filters);

ListRows BuildListRows(const CQuondaDoc& doc, const FilterSettings& filters);
