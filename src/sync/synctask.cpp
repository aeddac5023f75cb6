/*
 * Copies the six synced fields between one slot of the table's parallel arrays and a SyncTask; a
 * field added to one direction must be added to the other.
 */
#include "sync/synctask.h"

#include "store/quondadoc.h"

SyncTask ReadSlot(const CQuondaDoc& doc, int slot) {
    SyncTask task;
    task.text = doc.m_text[slot];
    task.state = doc.m_state[slot];
    // Not reduced to 0 or 1: a 2 is read as 2, and operator== still holds it equal to 1.
    task.mark = doc.m_mark[slot];
    task.showTime = doc.m_showTime[slot];
    task.time = doc.m_time[slot];
    task.doneTime = doc.m_doneTime[slot];
    return task;
}

void WriteSlot(CQuondaDoc& doc, int slot, const SyncTask& task) {
    doc.m_text[slot] = task.text;
    doc.m_state[slot] = task.state;
    doc.m_mark[slot] = task.mark;
    doc.m_showTime[slot] = task.showTime;
    doc.m_time[slot] = task.time;
    doc.m_doneTime[slot] = task.doneTime;
}
