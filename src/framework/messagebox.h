// Message boxes: the icons and buttons a message box can show, the results it and a modal dialog
// end with, and AfxMessageBox, which shows one through the framework's message-box seam.
#pragma once

#include <QString>

enum class MessageIcon { Exclamation, Stop, Information, Question };
// The buttons of a message box: OK alone, or はい / いいえ / キャンセル.
enum class MessageButtons { Ok, YesNoCancel };

// Results of a message box and of a modal dialog.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a message box and returns the button pressed (IDOK, IDYES, IDNO, IDCANCEL).
int AfxMessageBox(const QString& text, MessageIcon icon,
                  MessageButtons buttons = MessageButtons::Ok);
