// Task: one task as a whole, the six fields the list file holds and what the ledger adds (its
// identity, creation, change times and due flag, and its text whole where the code page cannot
// hold it). CQuondaDoc's GetTask and SetTask read and write a slot as one.
#pragma once

#include <QString>

#include "framework/cstring.h"
#include "framework/ctime.h"
#include "store/ledgerentry.h"

constexpr int MAX_TASKS = 10000;

enum TaskState { TASK_OPEN = 0, TASK_DONE = 1, TASK_EXCLUDED = 2 };

struct Task {
    CString text{};
    CTime time{};
    int showTime = 0;
    int mark = 0;
    int state = TASK_OPEN;
    CTime doneTime{};
    LedgerEntry ledger{};
    // The text as it was written when text, its code-page form, reads back as another text
    // (store/wholetext.h); empty otherwise.
    QString wholeText{};

    // The six fields alike, the text whole; the ledger's part is not compared.
    bool SameFields(const Task& o) const {
        return text == o.text && wholeText == o.wholeText && time == o.time &&
               showTime == o.showTime && mark == o.mark && state == o.state &&
               doneTime == o.doneTime;
    }
};
