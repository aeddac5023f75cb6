// list: the rows of the to-do or the did list as the board shows them, each after the number
// that finish, restore, exclude, up and down take for it.
#pragma once

#include <string>

#include "tasks/listbuilder.h"

class CQuondaDoc;
struct CliRequest;

// One line per row in UTF-8: the row's number in the unfiltered list, a tab, the row's text.
// Control characters inside a text print as spaces, so that a line is always one row and
// nothing in a file can steer the terminal.
std::string ListOutput(const CQuondaDoc& doc, bool doneList, const FilterSettings& filters);

// One such line, still in code page 932, added to ansi.
void AppendRowLine(CString& ansi, int number, const CString& rowText);

// The lines of rows, gathered in code page 932 and turned into UTF-8 in long pieces; a row whose
// text the ledger keeps whole joins as UTF-8 of its own.
class RowLines {
public:
    void Add(const RowList& list, size_t row, int number);
    std::string Utf8();

private:
    std::string m_out;
    CString m_ansi;
};

int RunList(const CliRequest& request);
