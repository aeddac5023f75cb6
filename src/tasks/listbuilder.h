// Turns the task table and the six keyword filters into the rows of the to-do list and the did
// list, each row with the slot it shows. Window-free: the board view writes the result into its
// list boxes and row maps.
#pragma once

#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "framework/cstring.h"
#include "framework/localdays.h"
#include "framework/localtimecache.h"

class CQuondaDoc;

constexpr int FILTER_COUNT = 6;

// A filter as the list building sees it: whether its box is ticked, and its stored text.
struct FilterSetting {
    bool ticked = false;
    CString text;
};
using FilterSettings = std::array<FilterSetting, FILTER_COUNT>;

// The rows of one list in order, each the slot it shows. A row's text is made when it is asked
// for, from the slots as the rebuild found them: every change to the table is followed by a
// rebuild, so it is the text the rebuild would have made, and a list of 10000 rows makes only
// the texts that are drawn or read. The table must outlive the list.
class RowList {
public:
    enum class Kind { Open, Done };

    RowList() = default;
    RowList(const CQuondaDoc& doc, Kind kind, bool filtering)
        : m_doc(&doc), m_kind(kind), m_filtering(filtering) {}

    size_t Size() const { return m_slots.size(); }
    bool Empty() const { return m_slots.empty(); }
    // The row's text in code page 932: its date prefix (or separator prefix), then the item text.
    CString Text(size_t row) const;
    // The row as the list shows it: its text whole where the ledger keeps it so.
    QString Shown(size_t row) const;
    int Slot(size_t row) const { return m_slots[row]; }
    // Whether the row's task is overdue at now (IsOverdue); a finished task never is.
    bool Overdue(size_t row, int64_t now) const;
    const CQuondaDoc& Doc() const { return *m_doc; }
    const std::vector<int>& RowSlots() const { return m_slots; }

    void Reserve(size_t rows) { m_slots.reserve(rows); }
    void AddRow(int slot) { m_slots.push_back(slot); }

private:
    const CQuondaDoc* m_doc = nullptr;
    Kind m_kind = Kind::Open;
    bool m_filtering = false;
    std::vector<int> m_slots;
    // Made with the first text; the texts of a list share the breakdown of its times.
    mutable std::unique_ptr<LocalTimeCache> m_localTime;
    // Made when a row is first asked whether it is overdue.
    mutable std::unique_ptr<LocalDays> m_days;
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
