// What the desktop shows for the reminders that come due at one moment: a notification for
// each task, or one for all of them when many come at once or when the program catches up on
// what came due while it was not running. Window-free, so the texts are tested with tables.
#pragma once

#include <QString>
#include <vector>

#include "remind/reminderplan.h"

class CQuondaDoc;

struct ReminderNotice {
    QString summary;
    QString body;  // plain text; the notifier escapes it for a service that reads markup
    // The tasks it tells of; 終了 is offered for one task only.
    std::vector<ReminderKey> tasks;
};

// More than this many at once are told in one notification.
constexpr size_t kMostSeparateNotices = 3;
// The texts a notification for many names before "ほか n 件".
constexpr size_t kTextsInGroupNotice = 3;

// catchingUp: the reminders are those that came due while the list was not watched (start-up,
// another list opened); they are told in one notification as soon as there are two.
std::vector<ReminderNotice> NoticesFor(const CQuondaDoc& doc, const std::vector<DueReminder>& due,
                                       bool catchingUp);

// "期限 2026/12/16 14:30", or "期限 2026/12/16" for a task that shows only its date.
QString ReminderWhenText(const CQuondaDoc& doc, int slot);
