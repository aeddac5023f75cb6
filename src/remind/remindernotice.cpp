/*
 * Turns due reminders into notification texts, each notice carrying the keys of the tasks it tells
 * of. NoticesFor builds either one notice per task or a single group notice; both pass task texts
 * through OneLine, and only the separate ones get a date line from ReminderWhenText. Reminders
 * name tasks by slot, so the document must not change between planning and this call.
 */
#include "remind/remindernotice.h"

#include "framework/codepage.h"
#include "programtext.h"
#include "store/quondadoc.h"

namespace {

// A text that spans lines would break the notification's layout; it is one task.
QString OneLine(QString line) {
    for (QChar& c : line) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            c = QLatin1Char(' ');
        }
    }
    return line;
}

QString Number(int value, int width) {
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

}  // namespace

QString ReminderWhenText(const CQuondaDoc& doc, int slot) {
    const LocalTimeFields f = doc.m_time[slot].GetLocalFields();
    const QString date =
        QStringLiteral("%1/%2/%3").arg(f.year).arg(Number(f.month, 2), Number(f.day, 2));
    if (doc.m_showTime[slot] == 0) return ProgramText::Tr(ProgramText::kReminderDate).arg(date);
    return ProgramText::Tr(ProgramText::kReminderDateTime)
        .arg(date, QStringLiteral("%1:%2").arg(Number(f.hour, 2), Number(f.minute, 2)));
}

std::vector<ReminderNotice> NoticesFor(const CQuondaDoc& doc, const std::vector<DueReminder>& due,
                                       bool catchingUp) {
    std::vector<ReminderNotice> notices;
    if (due.empty()) return notices;
    // Three due at once give three notices and four give one; when catching up, two already give
    // one.
    const bool oneForAll = catchingUp ? due.size() > 1 : due.size() > kMostSeparateNotices;
    if (!oneForAll) {
        for (const DueReminder& reminder : due) {
            notices.push_back({OneLine(doc.ShownText(reminder.slot)),
                               ReminderWhenText(doc, reminder.slot),
                               {ReminderKeyOf(doc, reminder.slot)}});
        }
        return notices;
    }
    ReminderNotice all;
    all.summary = ProgramText::Tr(ProgramText::kReminderGroupSummary).arg(due.size());
    QStringList lines;
    for (const DueReminder& reminder : due) {
        // Every task's key is kept, even when its text is left out of the body.
        all.tasks.push_back(ReminderKeyOf(doc, reminder.slot));
        if (lines.size() < static_cast<int>(kTextsInGroupNotice)) {
            lines << OneLine(doc.ShownText(reminder.slot));
        }
    }
    // With five due, three texts are listed and the last line counts the other 2.
    if (due.size() > kTextsInGroupNotice) {
        lines << ProgramText::Tr(ProgramText::kReminderGroupMore)
                     .arg(due.size() - kTextsInGroupNotice);
    }
    // OneLine has cleared the texts of line breaks, so a newline here parts one entry from the
    // next.
    all.body = lines.join(QLatin1Char('\n'));
    notices.push_back(std::move(all));
    return notices;
}
