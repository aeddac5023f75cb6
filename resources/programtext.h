// The program's own texts, in UTF-8, and their only home: what the board, the item editor and
// quonda-cli show beside the resource tables' captions. The framework's texts (file messages,
// message-box buttons, "無題") are in framework/frameworkstrings.h.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace ProgramText {

// Each text is marked for Qt's translation tools under this context and read through Tr, so
// that an installed translation replaces it; without one it is shown as written here.
inline constexpr char kContext[] = "ProgramText";
inline QString Tr(const char* text) {
    return QCoreApplication::translate(kContext, text);
}

// The board's clock: year, month, day, hour, minute, second, each right-aligned.
inline constexpr char kClockFormat[] =
    QT_TRANSLATE_NOOP("ProgramText", " 時刻 %4d/%2d/%2d %2d:%2d:%2d");

// What the item editor (and quonda-cli's add) says when it refuses a date-time text.
inline constexpr char kDateTimeRefused[] =
    QT_TRANSLATE_NOOP("ProgramText", "日付または時刻が正しくありません。");

// What the item editor (and quonda-cli's add) says when it refuses a text: an empty one, and one
// with characters that code page 932 cannot hold ("%1": each of them, as kOutsideCharacter
// gives it: the character, then its code point in hexadecimal).
inline constexpr char kItemTextEmpty[] =
    QT_TRANSLATE_NOOP("ProgramText", "内容が空です。タスクの内容を入力してください。");
inline constexpr char kItemTextNotInCodePage[] = QT_TRANSLATE_NOOP(
    "ProgramText", "次の文字は Shift_JIS (コードページ 932) で表せないため保存できません: %1");
inline constexpr char kOutsideCharacter[] = QT_TRANSLATE_NOOP("ProgramText", "「%1」(U+%2)");

// The undo and redo items of the Edit menu while there is a step to undo or redo ("%1": what the
// step did, the caption of its command), and the caption of a paste.
inline constexpr char kUndoItem[] = QT_TRANSLATE_NOOP("ProgramText", "元に戻す(&U): %1\tCtrl+Z");
inline constexpr char kRedoItem[] = QT_TRANSLATE_NOOP("ProgramText", "やり直し(&R): %1\tCtrl+Y");
inline constexpr char kPasteStep[] = QT_TRANSLATE_NOOP("ProgramText", "貼り付け");

// The excluded-items list's context menu: the task of the row back among the finished ones.
inline constexpr char kBringBackItem[] = QT_TRANSLATE_NOOP("ProgramText", "戻す(&R)");

// A paste that went past the last slot of the table ("%1": the tasks added, "%2": those refused).
inline constexpr char kPasteTableFull[] = QT_TRANSLATE_NOOP(
    "ProgramText", "リストが一杯のため、%1 件を追加し、残りの %2 件は追加しませんでした。");

}  // namespace ProgramText
