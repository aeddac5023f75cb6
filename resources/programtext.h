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

// The task files' type, as the system's file manager names it.
inline constexpr char kFileTypeName[] = QT_TRANSLATE_NOOP("ProgramText", "Quonda ToDo リスト");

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

// What Enter (or a double click) does in each list, and the key to the other board list, as
// the lists' tooltips tell it.
inline constexpr char kOpenListTip[] =
    QT_TRANSLATE_NOOP("ProgramText", "Enter・ダブルクリック: 訂正 (F6: 終了したタスクのリストへ)");
inline constexpr char kDoneListTip[] =
    QT_TRANSLATE_NOOP("ProgramText", "Enter・ダブルクリック: 戻す (F6: 未完了のタスクのリストへ)");
inline constexpr char kExcludedListTip[] = QT_TRANSLATE_NOOP(
    "ProgramText", "Enter・ダブルクリック: 終了したタスクに戻す (Shift+F10: メニュー)");

// What a screen reader says of an open task whose due date has passed, beside its row's text.
inline constexpr char kOverdueRow[] = QT_TRANSLATE_NOOP("ProgramText", "期限切れ");

// A paste that went past the last slot of the table ("%1": the tasks added, "%2": those refused).
inline constexpr char kPasteTableFull[] = QT_TRANSLATE_NOOP(
    "ProgramText", "リストが一杯のため、%1 件を追加し、残りの %2 件は追加しませんでした。");

// Reminders on the desktop. A task's notification shows its text over its date ("%1") or
// its date and time ("%1 %2"); many at once show as one, how many ("%1") and the first texts
// with how many more ("%1"). The buttons a notification offers, and what 編集 > リマインダーの時刻
// says of a time it cannot read.
inline constexpr char kReminderDate[] = QT_TRANSLATE_NOOP("ProgramText", "期限 %1");
inline constexpr char kReminderDateTime[] = QT_TRANSLATE_NOOP("ProgramText", "期限 %1 %2");
inline constexpr char kReminderGroupSummary[] =
    QT_TRANSLATE_NOOP("ProgramText", "期限の来たタスクが %1 件あります");
inline constexpr char kReminderGroupMore[] = QT_TRANSLATE_NOOP("ProgramText", "ほか %1 件");
inline constexpr char kReminderOpen[] = QT_TRANSLATE_NOOP("ProgramText", "開く");
inline constexpr char kReminderFinish[] = QT_TRANSLATE_NOOP("ProgramText", "終了");
inline constexpr char kReminderSnooze[] = QT_TRANSLATE_NOOP("ProgramText", "10分後");
// A click on a reminder whose task is no longer an open task of the list.
inline constexpr char kReminderTaskGone[] = QT_TRANSLATE_NOOP(
    "ProgramText",
    "このタスクは、終了・排除されたか内容や日時が変わったため、リストに見つかりません。");
inline constexpr char kReminderTimeRefused[] =
    QT_TRANSLATE_NOOP("ProgramText", "時刻は 9:00 や 18:30 のように、時:分 で入力してください。");
// The sync with a task server. The caption's note after the list's name: the time of the last
// sync (hour:minute), a failure, or a sync the program waits for before it closes.
inline constexpr char kSyncedAt[] = QT_TRANSLATE_NOOP("ProgramText", "同期 %1");
inline constexpr char kSyncFailedNote[] = QT_TRANSLATE_NOOP("ProgramText", "同期できません");
inline constexpr char kSyncingNote[] = QT_TRANSLATE_NOOP("ProgramText", "同期中…");

// Why a sync or a question to the server failed; "%1" is the server, "%2" a detail.
inline constexpr char kSyncUnreachable[] =
    QT_TRANSLATE_NOOP("ProgramText", "サーバー %1 に接続できません。");
inline constexpr char kSyncNoAnswer[] =
    QT_TRANSLATE_NOOP("ProgramText", "サーバー %1 が応答しません。");
inline constexpr char kSyncLoginRefused[] =
    QT_TRANSLATE_NOOP("ProgramText",
                      "サーバー %1 がログインを拒否しました。[ファイル] の [同期の設定] で"
                      "ユーザー名とパスワードを確かめてください。");
inline constexpr char kSyncCertificateRefused[] =
    QT_TRANSLATE_NOOP("ProgramText", "サーバー %1 の証明書を確かめられません (SHA-256 %2)。");
inline constexpr char kSyncPlainHttpRefused[] = QT_TRANSLATE_NOOP(
    "ProgramText",
    "%1 は暗号化されていない HTTP です。HTTP はこのコンピューターのサーバーにだけ使えます。");
inline constexpr char kSyncNoCollection[] =
    QT_TRANSLATE_NOOP("ProgramText", "%1 にタスクのコレクションが見つかりません。");
inline constexpr char kSyncServerError[] =
    QT_TRANSLATE_NOOP("ProgramText", "サーバー %1 がエラーを返しました: %2");
inline constexpr char kSyncStillChanging[] = QT_TRANSLATE_NOOP(
    "ProgramText", "サーバー %1 のタスクが同期中に何度も変わりました。あとでもう一度同期します。");
inline constexpr char kSyncStateNotSaved[] =
    QT_TRANSLATE_NOOP("ProgramText", "同期の記録を保存できません: %1");
inline constexpr char kSyncLeftForRoom[] = QT_TRANSLATE_NOOP(
    "ProgramText", "タスクが 10000 件に達したため、サーバーの %1 件を受け取れませんでした。");
// A task the server would not give or take; "%1" is the server, "%2" the task, "%3" the status.
inline constexpr char kSyncTaskNotGiven[] = QT_TRANSLATE_NOOP(
    "ProgramText",
    "サーバー %1 からタスク「%2」を受け取れませんでした (HTTP %3)。前回の同期の内容のままにしてあり"
    "ます。");
inline constexpr char kSyncTaskNotTaken[] = QT_TRANSLATE_NOOP(
    "ProgramText",
    "サーバー %1 がタスク「%2」を受け付けませんでした (HTTP %3)。次の同期でもう一度送ります。");
// A change here the server's copy cannot take: the task was set back to the server's version.
inline constexpr char kSyncTaskLeftAsThere[] = QT_TRANSLATE_NOOP(
    "ProgramText",
    "サーバー %1 のタスク「%2」にはここでの変更を書き込めないため、サーバーの内容に合わせました。"
    "ここで書き換えた文は除外したタスクとして残してあります。");
inline constexpr char kSyncCaFile[] =
    QT_TRANSLATE_NOOP("ProgramText", "認証局のファイル %1 を使えません: %2");
inline constexpr char kSyncPasswordNotStored[] = QT_TRANSLATE_NOOP(
    "ProgramText",
    "パスワードを保管できませんでした。このプログラムを閉じるまでは、このまま同期します。");
inline constexpr char kSyncNoPasswordStore[] =
    QT_TRANSLATE_NOOP("ProgramText",
                      "パスワードを保管できません: この環境にはパスワードの保管場所がありません。"
                      "このプログラムを閉じるまでは、このまま同期します。");
// The server refused a login that had no password: none was typed, kept or given.
inline constexpr char kSyncNoPassword[] = QT_TRANSLATE_NOOP(
    "ProgramText",
    "サーバー %1 のパスワードがありません。[ファイル] の [同期の設定] で入れるか、"
    "環境変数 QUONDA_SYNC_PASSWORD で渡してください。");

// The sync settings dialog's line of results.
inline constexpr char kSyncAsking[] = QT_TRANSLATE_NOOP("ProgramText", "問い合わせています…");
inline constexpr char kSyncFound[] =
    QT_TRANSLATE_NOOP("ProgramText", "タスクのコレクションが %1 件見つかりました。");
inline constexpr char kSyncNoneFound[] = QT_TRANSLATE_NOOP(
    "ProgramText",
    "タスクのコレクションがありません。OK を押すと、新しい名前 (空ならファイル名) "
    "で作ります。");
inline constexpr char kSyncConnected[] = QT_TRANSLATE_NOOP("ProgramText", "接続できました。");
// "%2": the fingerprint, its pairs on two lines.
inline constexpr char kSyncTrustOffer[] = QT_TRANSLATE_NOOP(
    "ProgramText",
    "サーバー %1 の証明書を確かめられません。この SHA-256 指紋がサーバーの証明書のものなら、"
    "上の「このサーバーの証明書を信頼する」を選んでください。\n%2");
inline constexpr char kSyncUrlMissing[] =
    QT_TRANSLATE_NOOP("ProgramText", "サーバーの URL を入れてください。");
inline constexpr char kSyncLinkNotSaved[] =
    QT_TRANSLATE_NOOP("ProgramText", "リンクを設定ファイル %1 に保存できません。");
inline constexpr char kSyncPasswordWanted[] = QT_TRANSLATE_NOOP(
    "ProgramText", "サーバー %1 にはパスワードが要ります。パスワードを入れてください。");
inline constexpr char kSyncPasswordKept[] = QT_TRANSLATE_NOOP("ProgramText", "(入力済み)");

}  // namespace ProgramText
