// Words from the command line on their way to a list's filters: only what code page 932 holds
// goes in, through the same check and conversion as a task's text (dialogs/itemtext.h).
#pragma once

#include <QString>
#include <optional>

#include "framework/cstring.h"

// text in code page 932, or nothing when a character of it has no place there.
std::optional<CString> AnsiIfRepresentable(const QString& text);
