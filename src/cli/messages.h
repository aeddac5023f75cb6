// The command-line program's own texts, in UTF-8. Failures the window also meets use the
// window's texts (the framework's file messages, the item editor's date-time refusal); these
// are for what only a command line can ask for.
#pragma once

namespace CliText {

inline constexpr char kProgram[] = "quonda-cli";

// "%1" stands for the row number given.
inline constexpr char kNoSuchRow[] = "%1 行目はありません。";
inline constexpr char kCannotMoveUp[] = "%1 行目はいちばん上の行です。上へ移動できません。";
inline constexpr char kCannotMoveDown[] = "%1 行目はいちばん下の行です。下へ移動できません。";
inline constexpr char kTableFull[] = "タスクが 10000 件あるため、これ以上追加できません。";
// "%1" stands for the text.
inline constexpr char kNotInCodePage[] =
    "「%1」には Shift_JIS (コードページ 932) で表せない文字があります。";
inline constexpr char kOutputIsList[] =
    "%1 はタスク ファイルそのものです。エクスポートで上書きすることはできません。";

}  // namespace CliText
