/*
 * Refuses text with characters outside the code page, otherwise converts it whole.
 */
#include "cli/textcheck.h"

#include "framework/codepage.h"

std::optional<CString> AnsiIfRepresentable(const QString& text) {
    if (!CharactersOutsideCodePage(text).isEmpty()) return std::nullopt;
    return AnsiFromQString(text);
}
