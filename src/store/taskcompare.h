// Whether two versions of a task hold the same, field by field, as a reader outside the table
// sees it: the mark and the show-time flag count only as on or off, and the finish time only
// for a finished task (an open task's finish time is a leftover of an edit). What the sync and
// every other comparison of versions of one task go by, where Task::SameFields is byte-exact.
#pragma once

#include "store/task.h"

inline bool SameInEffect(TaskField field, const Task& a, const Task& b) {
    switch (field) {
        case TaskField::Text:
            return a.text == b.text;
        case TaskField::Time:
            return a.time == b.time && (a.showTime != 0) == (b.showTime != 0);
        case TaskField::Mark:
            return (a.mark != 0) == (b.mark != 0);
        case TaskField::State:
            return a.state == b.state && (a.state == TASK_OPEN || a.doneTime == b.doneTime);
    }
    return false;
}

inline bool SameInEffect(const Task& a, const Task& b) {
    return SameInEffect(TaskField::Text, a, b) && SameInEffect(TaskField::Time, a, b) &&
           SameInEffect(TaskField::Mark, a, b) && SameInEffect(TaskField::State, a, b);
}
