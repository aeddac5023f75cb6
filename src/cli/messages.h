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
// A list another writer changed between this command's read and its save. "%1" stands for the
// list file.
inline constexpr char kNotMergeable[] = QT_TRANSLATE_NOOP(
    "CliText",
    "%1 は、読み込んだ後にほかのプログラムによって、別のリストか読めない内容に変更されています。"
    "上書きしませんでした。");
inline constexpr char kKeptChanging[] = QT_TRANSLATE_NOOP(
    "CliText",
    "%1 は、保存するあいだに何度もほかのプログラムによって変更されました。上書きしませんでした。"
    "もう一度実行してください。");
// "%1" stands for the path given, where a file was meant.
inline constexpr char kIsFolder[] =
    QT_TRANSLATE_NOOP("CliText", "%1 はフォルダーです。ファイルを指定してください。");

// sync. "%1" stands for the list file, a server or a detail, as each says.
inline constexpr char kNotLinked[] = QT_TRANSLATE_NOOP(
    "CliText", "%1 はどのサーバーにもリンクされていません。--url で同期先を指定してください。");
inline constexpr char kUnlinked[] =
    QT_TRANSLATE_NOOP("CliText", "%1 のリンクと同期の記録を消しました。");
inline constexpr char kSynced[] =
    QT_TRANSLATE_NOOP("CliText", "同期しました: 送信 %1 件、受信 %2 件、排除リストに保存 %3 件");
inline constexpr char kLeftForRoom[] = QT_TRANSLATE_NOOP(
    "CliText", "タスクが 10000 件に達したため、サーバーの %1 件を受け取れませんでした。");
// A task the server would not give or take; "%1" is the server, "%2" the task, "%3" the status.
inline constexpr char kTaskNotGiven[] = QT_TRANSLATE_NOOP(
    "CliText",
    "サーバー %1 からタスク「%2」を受け取れませんでした (HTTP %3)。前回の同期の内容のままにしてあり"
    "ます。");
inline constexpr char kTaskNotTaken[] = QT_TRANSLATE_NOOP(
    "CliText",
    "サーバー %1 がタスク「%2」を受け付けませんでした (HTTP %3)。次の同期でもう一度送ります。");
// A change here the server's copy cannot take: the task was set back to the server's version.
inline constexpr char kTaskLeftAsThere[] = QT_TRANSLATE_NOOP(
    "CliText",
    "サーバー %1 のタスク「%2」にはここでの変更を書き込めないため、サーバーの内容に合わせました。"
    "ここで書き換えた文は除外したタスクとして残してあります。");
inline constexpr char kUnreachable[] =
    QT_TRANSLATE_NOOP("CliText", "サーバー %1 に接続できません。");
inline constexpr char kNoAnswer[] = QT_TRANSLATE_NOOP("CliText", "サーバー %1 が応答しません。");
inline constexpr char kLoginRefused[] = QT_TRANSLATE_NOOP(
    "CliText", "サーバー %1 がログインを拒否しました。ユーザー名とパスワードを確かめてください。");
inline constexpr char kNoPassword[] = QT_TRANSLATE_NOOP(
    "CliText",
    "サーバー %1 のパスワードがありません。--password-file か環境変数 QUONDA_SYNC_PASSWORD で"
    "渡してください。");
inline constexpr char kCertificateRefused[] = QT_TRANSLATE_NOOP(
    "CliText",
    "サーバー %1 の証明書を確かめられません (SHA-256 %2)。--ca-file で認証局を指定してください。");
inline constexpr char kPlainHttpRefused[] = QT_TRANSLATE_NOOP(
    "CliText",
    "%1 は暗号化されていない HTTP です。HTTP はこのコンピューターのサーバーにだけ使えます。");
inline constexpr char kNoCollection[] =
    QT_TRANSLATE_NOOP("CliText", "%1 にタスクのコレクションが見つかりません。");
inline constexpr char kServerError[] =
    QT_TRANSLATE_NOOP("CliText", "サーバー %1 がエラーを返しました: %2");
inline constexpr char kStillChanging[] = QT_TRANSLATE_NOOP(
    "CliText", "サーバー %1 のタスクが同期中に何度も変わりました。もう一度同期してください。");
inline constexpr char kPasswordFile[] =
    QT_TRANSLATE_NOOP("CliText", "パスワード ファイル %1 を読めません。");
inline constexpr char kCaFile[] =
    QT_TRANSLATE_NOOP("CliText", "認証局のファイル %1 を使えません: %2");
inline constexpr char kLinkNotSaved[] =
    QT_TRANSLATE_NOOP("CliText", "リンクを設定ファイル %1 に保存できません。");
inline constexpr char kStateNotSaved[] =
    QT_TRANSLATE_NOOP("CliText", "同期の記録を保存できません: %1");

}  // namespace CliText
