#include "tasks/tablestep.h"

#include <utility>

#include "store/quondadoc.h"

namespace {

// What a user sees change: the six fields and whether the date is due. The rest of the ledger
// follows those.
bool SameAsShown(const std::vector<Task>& a, const std::vector<Task>& b) {
    for (size_t i = 0; i < a.size(); ++i) {
        if (!a[i].SameFields(b[i]) || a[i].ledger.due != b[i].ledger.due) return false;
    }
    return true;
}

}  // namespace

TableStep::TableStep(const CQuondaDoc& doc, std::vector<int> touched)
    : m_slots(std::move(touched)), m_countBefore(doc.m_count), m_countAfter(doc.m_count) {
    m_before.reserve(m_slots.size());
    for (const int slot : m_slots) m_before.push_back(doc.GetTask(slot));
    m_after = m_before;
}

void TableStep::TakeAfter(const CQuondaDoc& doc) {
    for (size_t i = 0; i < m_slots.size(); ++i) m_after[i] = doc.GetTask(m_slots[i]);
    m_countAfter = doc.m_count;
}

void TableStep::PutBack(CQuondaDoc& doc) const {
    Write(doc, m_slots, m_before, m_countBefore);
}

void TableStep::MakeAgain(CQuondaDoc& doc) const {
    Write(doc, m_slots, m_after, m_countAfter);
}

void TableStep::SetFocus(int before, int after) {
    m_focusBefore = before;
    m_focusAfter = after;
}

bool TableStep::ChangesAnything() const {
    return m_countBefore != m_countAfter || !SameAsShown(m_before, m_after);
}

size_t TableStep::KeptBytes() const {
    size_t bytes = sizeof(*this) + m_slots.capacity() * sizeof(int) +
                   (m_before.capacity() + m_after.capacity()) * sizeof(Task);
    // A text longer than the string's own room lives on the heap.
    for (const auto* images : {&m_before, &m_after}) {
        for (const Task& task : *images) {
            if (task.text.capacity() > CString().capacity()) bytes += task.text.capacity() + 1;
        }
    }
    return bytes;
}

void TableStep::Write(CQuondaDoc& doc, const std::vector<int>& touched,
                      const std::vector<Task>& tasks, int count) {
    // The entries come back with the fields they describe: the step puts back the ids and the
    // change times it touched, and the ledger sees no new change.
    for (size_t i = 0; i < touched.size(); ++i) doc.SetTask(touched[i], tasks[i]);
    doc.m_count = count;
    doc.SetModifiedFlag();
    doc.NoteChanges(touched);
}
