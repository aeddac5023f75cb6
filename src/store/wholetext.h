// A task's text as it was written, kept beside the code-page form the list file holds when code
// page 932 cannot hold it (an emoji, "Café", "Müller"): the ledger keeps it, and it stands for
// the task's text only while the file still holds exactly its code-page form, so that a text
// another program changed shows as that program wrote it.
#pragma once

#include <QString>
#include <string>

#include "framework/cstring.h"

// What a task whose text is text keeps whole beside its code-page form: text itself when that
// form reads back as another text, else nothing.
QString WholeTextToKeep(const QString& text);
// The same, given the code-page form AnsiFromQString made of text already.
QString WholeTextToKeep(const QString& text, const CString& ansi);

// Whether whole is still the text of a task whose code-page text is text.
bool WholeTextHolds(const CString& text, const QString& whole);

// The task's text as the user sees it: whole while it holds, else the code-page text.
QString ShownText(const CString& text, const QString& whole);
std::string ShownTextUtf8(const CString& text, const QString& whole);
