// An item's text on its way from the user into the task table, read the same way by the item
// editor and by quonda-cli's add: an empty text is refused (no list would show the task and no
// command could reach it), and so is one that code page 932 cannot hold whole, which would
// otherwise be stored with "?" in place of what was typed, unless the task already held those
// characters (a text that came whole from a server): the ledger keeps it whole. Window-free.
#pragma once

#include <QString>
#include <optional>

#include "framework/cstring.h"

struct ItemTextReading {
    // The text in code page 932, when it is accepted.
    std::optional<CString> text;
    // The text as typed, when its code-page form reads back as another text (store/wholetext.h).
    QString wholeText;
    // Why it is not, for the user: the characters that do not fit are named.
    QString refusal;
};

// held: the task's text before the edit, whose characters are accepted again.
ItemTextReading ReadItemText(const QString& typed, const QString& held = QString());
