// SlotColumn: one field of every slot of the task table, and SlotChanges, the slots written
// since the ledger file last caught up. Whoever takes a slot of a column to write it (any access
// through a column that is not const) lists the slot, so that a save visits those slots only and
// still misses none, however they were written.
#pragma once

#include <cstddef>
#include <vector>

class CQuondaDoc;

class SlotChanges {
public:
    explicit SlotChanges(int count) : m_listed(static_cast<size_t>(count)) {}

    void Mark(int slot) {
        unsigned char& listed = m_listed[static_cast<size_t>(slot)];
        if (listed) return;
        listed = 1;
        m_slots.push_back(slot);
    }
    void Forget() {
        for (int s : m_slots) m_listed[static_cast<size_t>(s)] = 0;
        m_slots.clear();
    }
    // In the order they were written; sorted in place where the order matters.
    std::vector<int>& Slots() { return m_slots; }
    const std::vector<int>& Slots() const { return m_slots; }

private:
    std::vector<unsigned char> m_listed;
    std::vector<int> m_slots;
};

template <typename T>
class SlotColumn {
public:
    // On the heap: a table is often a local, and its columns together take megabytes.
    SlotColumn(int count, SlotChanges& changes)
        : m_values(static_cast<size_t>(count)), m_changes(&changes) {}
    SlotColumn(const SlotColumn&) = delete;
    SlotColumn& operator=(const SlotColumn&) = delete;

    T& operator[](int slot) {
        m_changes->Mark(slot);
        return m_values[static_cast<size_t>(slot)];
    }
    const T& operator[](int slot) const { return m_values[static_cast<size_t>(slot)]; }
    const T* data() const { return m_values.data(); }
    const T* begin() const { return m_values.data(); }
    const T* end() const { return m_values.data() + m_values.size(); }

private:
    // The document's own loads write every slot and forget the list afterwards.
    friend class CQuondaDoc;
    T& Unlisted(int slot) { return m_values[static_cast<size_t>(slot)]; }
    T* UnlistedData() { return m_values.data(); }

    std::vector<T> m_values;
    SlotChanges* m_changes;
};
