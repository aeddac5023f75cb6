/*
 * Prints the to-do or the did list as numbered lines. RunList converts the filter words before it
 * opens the list, ListOutput builds the rows and chooses their numbers, and RowLines joins the
 * lines. RowLines has two buffers, finished UTF-8 and code page 932 text still to be converted;
 * the second must be emptied into the first before a line is appended there directly, or rows
 * would come out in the wrong order.
 */
#include "cli/listcommand.h"

#include <memory>
#include <vector>

#include "cli/arguments.h"
#include "cli/listfile.h"
#include "cli/messages.h"
#include "cli/report.h"
#include "cli/textcheck.h"
#include "framework/codepage.h"
#include "store/quondadoc.h"
#include "store/wholetext.h"

namespace {

const RowList& ListOf(const ListRows& rows, bool doneList) {
    return doneList ? rows.done : rows.open;
}

}  // namespace

std::string ListOutput(const CQuondaDoc& doc, bool doneList, const FilterSettings& filters) {
    const ListRows rows = BuildListRows(doc, filters);
    const RowList& list = ListOf(rows, doneList);
    // Under a filter the rows keep the numbers of the whole list: a number shown is always one
    // that the other commands act on.
    std::vector<int> numberOfSlot;
    if (AnyFilterTicked(filters)) {
        numberOfSlot.assign(static_cast<size_t>(doc.m_count), 0);
        const ListRows all = BuildListRows(doc, FilterSettings{});
        const RowList& whole = ListOf(all, doneList);
        for (size_t r = 0; r < whole.Size(); ++r) {
            // Maps a slot to its row counted from 1: the slot at r = 4 gets 5, so a filter that
            // leaves only that row still prints it as 5.
            numberOfSlot[static_cast<size_t>(whole.Slot(r))] = static_cast<int>(r + 1);
        }
    }
    RowLines lines;
    for (size_t r = 0; r < list.Size(); ++r) {
        const int slot = list.Slot(r);
        // numberOfSlot stays empty when no filter is ticked; the position in the list is then the
        // number itself.
        lines.Add(list, r, numberOfSlot.empty() ? static_cast<int>(r + 1) : numberOfSlot[slot]);
    }
    return lines.Utf8();
}

void RowLines::Add(const RowList& list, size_t row, int number) {
    const CQuondaDoc& doc = list.Doc();
    const int slot = list.Slot(row);
    if (!WholeTextHolds(doc.m_text[slot], doc.m_wholeText[slot])) {
        AppendRowLine(m_ansi, number, list.Text(row));
        return;
    }
    m_out += Utf8FromAnsi(m_ansi);
    m_ansi.clear();
    QString line = list.Shown(row);
    for (QChar& c : line)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char(' ');
    m_out += std::to_string(number) + '\t' + line.toUtf8().toStdString() + '\n';
}

// Converts what is still waiting, then moves m_out away, so it is meant to be called once, after
// the last Add.
std::string RowLines::Utf8() {
    m_out += Utf8FromAnsi(m_ansi);
    m_ansi.clear();
    return std::move(m_out);
}

void AppendRowLine(CString& ansi, int number, const CString& rowText) {
    ansi += std::to_string(number);
    ansi += '\t';
    // No trail byte of code page 932 is a control byte, so this never splits a character.
    const size_t start = ansi.size();
    ansi += rowText;
    // Starts at the row's own text, so the tab after the number and the line ends of earlier rows
    // in ansi are kept.
    for (size_t i = start; i < ansi.size(); ++i) {
        const auto byte = static_cast<unsigned char>(ansi[i]);
        if (byte < 0x20 || byte == 0x7F) ansi[i] = ' ';
    }
    ansi += '\n';
}

int RunList(const CliRequest& request) {
    FilterSettings filters;
    for (int k = 0; k < request.filters.size(); ++k) {
        const std::optional<CString> word = AnsiIfRepresentable(request.filters[k]);
        if (!word) {
            ReportMessage(CliText::Tr(CliText::kNotInCodePage).arg(request.filters[k]));
            return kExitRefused;
        }
        filters[static_cast<size_t>(k)] = {true, *word};
    }
    auto doc = std::make_unique<CQuondaDoc>();
    if (!OpenList(*doc, request.file, false)) return kExitRefused;
    return WriteOutput(ListOutput(*doc, request.done, filters)) ? kExitDone : kExitRefused;
}
