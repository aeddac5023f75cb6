/*
 * Writes the fixed-width date and time pieces of a row, and replaces the code-page text at a row's
 * end with the ledger's form where a whole text is kept.
 */
#include "tasks/rowprefix.h"

#include "framework/codepage.h"
#include "store/quondadoc.h"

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

QString ShownRow(const CQuondaDoc& doc, int slot, const CString& row) {
    const CString& text = doc.m_text[slot];
    // A row shorter than its text has no head to cut off, and the unsigned difference below would
    // wrap.
    if (doc.m_wholeText[slot].isEmpty() || row.size() < text.size()) return QStringFromAnsi(row);
    return QStringFromAnsi(row.substr(0, row.size() - text.size())) + doc.ShownText(slot);
}
