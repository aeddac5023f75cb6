// CQuondaDoc: the task table, the whole content of a document. 10000 fixed slots in parallel
// arrays; a slot's index is the task's identity and its position. The board and the dialogs
// read and write the arrays directly.
#pragma once

#include <memory>

#include "framework/cstring.h"
#include "framework/ctime.h"
#include "framework/document.h"

constexpr int MAX_TASKS = 10000;

enum TaskState { TASK_OPEN = 0, TASK_DONE = 1, TASK_EXCLUDED = 2 };

class CQuondaDoc : public CDocument {
public:
    CQuondaDoc();

    // Empties the table (the count; the slots above it are never read): New starts an empty
    // list rather than the last file's tasks under an untitled name.
    void DeleteContents() override;

    // The task file: the count, then one record per used slot.
    void Serialize(CArchive& ar) override;

    CString m_text[MAX_TASKS];
    int m_state[MAX_TASKS];
    int m_mark[MAX_TASKS];
    int m_showTime[MAX_TASKS];
    CTime m_time[MAX_TASKS];
    CTime m_doneTime[MAX_TASKS];
    int m_count;

protected:
    std::unique_ptr<CDocument> CreateBlank() const override;
    // Takes the count and the used slots; the slots above them keep their earlier values.
    void TakeContents(CDocument& loaded) override;
    // Every slot as construction leaves it, and no task counted: the table at start-up.
    bool IsBlank() const override;
    void MakeBlank() override;
};
