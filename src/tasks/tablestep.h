// One change of the task table kept so that it can be put back and made again: the slots it
// touched (their ledger entries with them: ids and change times) and the count, as they were
// before and after, never the whole table. Window-free: the
// board's undo history holds these, and tests replay them without a window.
#pragma once

#include <cstddef>
#include <vector>

#include "framework/cstring.h"
#include "framework/ctime.h"
#include "store/ledgerentry.h"

class CQuondaDoc;

// Every field of one slot.
struct SlotImage {
    CString text;
    int state = 0;
    int mark = 0;
    int showTime = 0;
    CTime time;
    CTime doneTime;

    bool operator==(const SlotImage& other) const;
};

SlotImage SlotImageOf(const CQuondaDoc& doc, int slot);
void PutSlotImage(CQuondaDoc& doc, int slot, const SlotImage& image);

class TableStep {
public:
    // Takes the slots' images and the count as they are now: made just before the change.
    TableStep(const CQuondaDoc& doc, std::vector<int> touched);

    // Takes the images after the change; until then the step makes nothing again.
    void TakeAfter(const CQuondaDoc& doc);
    // The table as before the change; marks the document modified.
    void PutBack(CQuondaDoc& doc) const;
    // The table as after the change; marks the document modified.
    void MakeAgain(CQuondaDoc& doc) const;

    // The slot of the task the change concerns, before and after it (-1: none), so that the
    // board can select it when the step is put back or made again.
    void SetFocus(int before, int after);
    int FocusBefore() const { return m_focusBefore; }
    int FocusAfter() const { return m_focusAfter; }

    // False when the change changed nothing at all.
    bool ChangesAnything() const;
    const std::vector<int>& Slots() const { return m_slots; }
    // What the step keeps, in bytes, texts included.
    size_t KeptBytes() const;

private:
    static void Write(CQuondaDoc& doc, const std::vector<int>& touched,
                      const std::vector<SlotImage>& images, const std::vector<LedgerEntry>& entries,
                      int count);

    std::vector<int> m_slots;
    std::vector<SlotImage> m_before;
    std::vector<SlotImage> m_after;
    std::vector<LedgerEntry> m_ledgerBefore;
    std::vector<LedgerEntry> m_ledgerAfter;
    int m_countBefore;
    int m_countAfter;
    int m_focusBefore = -1;
    int m_focusAfter = -1;
};
