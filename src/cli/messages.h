// The command-line program's own texts, in UTF-8. Failures the window also meets use the
// window's texts (the framework's file messages, the item editor's date-time refusal); these
// are for what only a command line can ask for.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace CliText {

// Each text is marked for Qt's translation tools under this context and read through Tr, so
// that an installed translation replaces it; without one it is shown as written here.
inline constexpr char kContext[] = "CliText";
inline QString Tr(const char* text) {
    return QCoreApplication::translate(kContext, text);
}

inline constexpr char kProgram[] = "quonda-cli";

// "%1" stands for the row number given.
inline constexpr char kNoSuchRow[] = QT_TRANSLATE_NOOP("CliText", "%1 行目はありません。");
inline constexpr char kCannotMoveUp[] =
    QT_TRANSLATE_NOOP("CliText", "%1 行目はいちばん上の行です。上へ移動できません。");
inline constexpr char kCannotMoveDown[] =
    QT_TRANSLATE_NOOP("CliText", "%1 行目はいちばん下の行です。下へ移動できません。");
inline constexpr char kTableFull[] =
    QT_TRANSLATE_NOOP("CliText", "タスクが 10000 件あるため、これ以上追加できません。");
// "%1" stands for the text.
inline constexpr char kNotInCodePage[] = QT_TRANSLATE_NOOP(
    "CliText", "「%1」には Shift_JIS (コードページ 932) で表せない文字があります。");
inline constexpr char kOutputIsList[] = QT_TRANSLATE_NOOP(
    "CliText", "%1 はタスク ファイルそのものです。エクスポートで上書きすることはできません。");

}  // namespace CliText
