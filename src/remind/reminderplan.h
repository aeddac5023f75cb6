// When the open tasks of a table come due, which of them are due at a given moment and when the
// next one comes: the reminders' planning, window-free and with the clock handed in, so that it
// is tested with tables and clocks instead of waiting.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "framework/cstring.h"
#include "store/taskid.h"

class CQuondaDoc;

struct ReminderSettings {
    // When on its day a task that shows only its date comes due: minutes after local midnight.
    int dateOnlyMinute = 9 * 60;
};

// A task as a reminder knows it: by its identity in the ledger, which follows it through moves
// and edits of its text, and its item time. Another item time is another reminder.
struct ReminderKey {
    TaskId id;
    int64_t itemTime = 0;
};
bool operator==(const ReminderKey& a, const ReminderKey& b);

// A reminder put off by the user, due again at `at`.
struct Snooze {
    ReminderKey task;
    int64_t at = 0;
};

// What the reminders of a list remember between runs.
struct ReminderMemory {
    // Every reminder that came due at or before this moment has been shown (or was due while
    // the list was not being watched and has been shown since).
    int64_t remindedUpTo = 0;
    std::vector<Snooze> snoozes;
};

// The memory of a list never watched before: what came due earlier today is still told, what
// came due on earlier days is not.
ReminderMemory FreshReminderMemory(int64_t now);

struct DueReminder {
    int slot = 0;
    int64_t at = 0;        // when it came due
    bool snoozed = false;  // due again after 10分後
};

struct ReminderPlan {
    // Due by now and not yet shown, earliest first (list order among equals).
    std::vector<DueReminder> due;
    // The first moment after now at which another reminder comes due.
    std::optional<int64_t> next;
};

ReminderPlan PlanReminders(const CQuondaDoc& doc, const ReminderSettings& settings,
                           const ReminderMemory& memory, int64_t now);

// The memory once the reminders due at now have been shown: everything up to now told, the
// snoozes that came due dropped, and those whose task is gone (finished, excluded, its time
// changed) dropped too.
ReminderMemory MemoryAfterShowing(const CQuondaDoc& doc, const ReminderMemory& memory, int64_t now);

// The open task the key stands for; -1 when there is none (finished, excluded, gone, or given
// another time).
int FindReminderTask(const CQuondaDoc& doc, const ReminderKey& key);
ReminderKey ReminderKeyOf(const CQuondaDoc& doc, int slot);

// A time of day as the user types it, "9:00" or "18:30" (white space around it allowed), in
// minutes after midnight; nothing unless hours 0-23 and minutes 0-59 of two digits.
std::optional<int> ReadTimeOfDay(const QString& text);
// The minute as "9:00".
QString TimeOfDayText(int minute);
