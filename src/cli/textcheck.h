// Texts from the command line on their way into a list: only what code page 932 holds goes in,
// so that nothing is ever stored as "?" without the user knowing.
#pragma once

#include <QString>
#include <optional>

#include "framework/cstring.h"

// text in code page 932, or nothing when a character of it has no place there.
std::optional<CString> AnsiIfRepresentable(const QString& text);
