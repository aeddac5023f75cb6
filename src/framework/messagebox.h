// Message boxes: the icons and buttons a message box can show, the results it and a modal dialog
// end with, and AfxMessageBox, which shows one through the framework's message-box seam.
#pragma once

#include <QString>

enum class MessageIcon { Exclamation, Stop, Information, Question };
// The buttons of a message box: OK alone; はい / いいえ / キャンセル; or, for a file changed by
// another program, 上書き / 再読み込み / 名前を付けて保存 / キャンセル.
enum class MessageButtons { Ok, YesNoCancel, OverwriteReloadSaveAsCancel };

// Results of a message box and of a modal dialog.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDOVERWRITE = 20;
constexpr int IDRELOAD = 21;
constexpr int IDSAVEAS = 22;

// Shows a message box and returns the button pressed (IDOK, IDYES, IDNO, IDCANCEL, IDOVERWRITE,
// IDRELOAD, IDSAVEAS).
int AfxMessageBox(const QString& text, MessageIcon icon,
                  MessageButtons buttons = MessageButtons::Ok);
