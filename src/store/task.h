// Task: one task as a whole, the six fields the list file holds and what the ledger adds (its
// identity, creation, change times and due flag). CQuondaDoc's GetTask and SetTask read and
// write a slot as one.
#pragma once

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

    // The six fields alike; the ledger's part is not compared.
    bool SameFields(const Task& o) const {
        return text == o.text && time == o.time && showTime == o.showTime && mark == o.mark &&
               state == o.state && doneTime == o.doneTime;
    }
};
