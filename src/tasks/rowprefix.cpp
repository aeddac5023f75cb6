#include "tasks/rowprefix.h"

void AppendRowDate(CString& row, const LocalTimeFields& t) {
    AppendTwoDigits(row, t.year % 100);
    row += '/';
    AppendTwoDigits(row, t.month);
    row += '/';
    AppendTwoDigits(row, t.day);
}

void AppendRowHourMinute(CString& row, const LocalTimeFields& t) {
    row += ' ';
    AppendTwoDigits(row, t.hour);
    row += ':';
    AppendTwoDigits(row, t.minute);
}
