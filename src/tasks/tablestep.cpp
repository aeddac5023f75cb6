#include "tasks/tablestep.h"

#include <utility>

#include "store/quondadoc.h"

bool SlotImage::operator==(const SlotImage& other) const {
    return text == other.text && state == other.state && mark == other.mark &&
           showTime == other.showTime && time == other.time && doneTime == other.doneTime;
}

SlotImage SlotImageOf(const CQuondaDoc& doc, int slot) {
    return {doc.m_text[slot],     doc.m_state[slot], doc.m_mark[slot],
            doc.m_showTime[slot], doc.m_time[slot],  doc.m_doneTime[slot]};
}

void PutSlotImage(CQuondaDoc& doc, int slot, const SlotImage& image) {
    doc.m_text[slot] = image.text;
    doc.m_state[slot] = image.state;
    doc.m_mark[slot] = image.mark;
    doc.m_showTime[slot] = image.showTime;
    doc.m_time[slot] = image.time;
    doc.m_doneTime[slot] = image.doneTime;
}

TableStep::TableStep(const CQuondaDoc& doc, std::vector<int> touched)
    : m_slots(std::move(touched)), m_countBefore(doc.m_count), m_countAfter(doc.m_count) {
    m_before.reserve(m_slots.size());
    m_ledgerBefore.reserve(m_slots.size());
    for (const int slot : m_slots) {
        m_before.push_back(SlotImageOf(doc, slot));
        m_ledgerBefore.push_back(doc.m_ledger[slot]);
    }
    m_after = m_before;
    m_ledgerAfter = m_ledgerBefore;
}

void TableStep::TakeAfter(const CQuondaDoc& doc) {
    for (size_t i = 0; i < m_slots.size(); ++i) {
        m_after[i] = SlotImageOf(doc, m_slots[i]);
        m_ledgerAfter[i] = doc.m_ledger[m_slots[i]];
    }
    m_countAfter = doc.m_count;
}

void TableStep::PutBack(CQuondaDoc& doc) const {
    Write(doc, m_slots, m_before, m_ledgerBefore, m_countBefore);
}

void TableStep::MakeAgain(CQuondaDoc& doc) const {
    Write(doc, m_slots, m_after, m_ledgerAfter, m_countAfter);
}

void TableStep::SetFocus(int before, int after) {
    m_focusBefore = before;
    m_focusAfter = after;
}

bool TableStep::ChangesAnything() const {
    return m_countBefore != m_countAfter || m_before != m_after;
}

size_t TableStep::KeptBytes() const {
    size_t bytes = sizeof(*this) + m_slots.capacity() * sizeof(int) +
                   (m_before.capacity() + m_after.capacity()) * sizeof(SlotImage) +
                   (m_ledgerBefore.capacity() + m_ledgerAfter.capacity()) * sizeof(LedgerEntry);
    // A text longer than the string's own room lives on the heap.
    for (const auto* images : {&m_before, &m_after}) {
        for (const SlotImage& image : *images) {
            if (image.text.capacity() > CString().capacity()) bytes += image.text.capacity() + 1;
        }
    }
    return bytes;
}

void TableStep::Write(CQuondaDoc& doc, const std::vector<int>& touched,
                      const std::vector<SlotImage>& images, const std::vector<LedgerEntry>& entries,
                      int count) {
    // The entries come back with the fields they describe: the step puts back the ids and the
    // change times it touched, and the ledger sees no new change.
    for (size_t i = 0; i < touched.size(); ++i) {
        PutSlotImage(doc, touched[i], images[i]);
        doc.m_ledger[touched[i]] = entries[i];
    }
    doc.m_count = count;
    doc.SetModifiedFlag();
    doc.NoteChanges(touched);
}
