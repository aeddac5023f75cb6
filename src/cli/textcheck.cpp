#include "cli/textcheck.h"

#include "framework/codepage.h"

std::optional<CString> AnsiIfRepresentable(const QString& text) {
    CString ansi = AnsiFromQString(text);
    // The conversion puts "?" for what it cannot hold; coming back different shows it did.
    if (QStringFromAnsi(ansi) != text) return std::nullopt;
    return ansi;
}
