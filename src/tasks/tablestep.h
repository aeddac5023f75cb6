// One change of the task table kept so that it can be put back and made again: the slots it
// touched (whole tasks, their ledger entries with them: ids and change times) and the count, as
// they were before and after, never the whole table. Window-free: the
// board's undo history holds these, and tests replay them without a window.
#pragma once

#include <cstddef>
#include <vector>

#include "framework/cstring.h"
#include "framework/ctime.h"
#include "store/task.h"

class CQuondaDoc;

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
                      const std::vector<Task>& tasks, int count);

    std::vector<int> m_slots;
    std::vector<Task> m_before;
    std::vector<Task> m_after;
    int m_countBefore;
    int m_countAfter;
    int m_focusBefore = -1;
    int m_focusAfter = -1;
};
