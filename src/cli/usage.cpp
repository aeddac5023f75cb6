/*
 * Builds the help from one table whose rows pair a command with its synopsis, summary and details.
 * The rows hold untranslated literals that QT_TRANSLATE_NOOP merely marks; they are translated
 * when UsageText puts a text together, so the language is the one in force at that call. With a
 * command, UsageText finds the row through UsageOf and fills a fixed frame; without one, it walks
 * the table and lists synopsis and summary, leaving the details out.
 */
#include "cli/usage.h"

#include <QCoreApplication>
#include <array>

namespace {

// What the usage says of a sub-command.
struct CommandUsage {
    // The key UsageOf searches for; the first row that has it wins.
    CliCommand command;
    const char* synopsis;
    // Carries no closing 。 because the text for a single command adds one, while the program's
    // list prints it bare.
    const char* summary;
    // Whole lines, each ending in its own newline, because UsageText puts nothing after them.
    const char* details;
};

// The usage texts are marked for Qt's translation tools under this context.
QString Tr(const char* text) {
    // The context must equal the one in the QT_TRANSLATE_NOOP marks; under another, the lookup
    // finds nothing and the source text comes back.
    return QCoreApplication::translate("CliUsage", text);
}

// What a row command's ROW is.
constexpr char kRowDetails[] = QT_TRANSLATE_NOOP(
    "CliUsage", "ROW は list が示す番号です (restore と exclude は list --done の番号)。\n");

// The size is written out: with fewer rows than 10 the rest would be filled with null texts, and
// with more it does not compile. A new command needs both a row and a larger size.
const std::array<CommandUsage, 10> kUsages = {{
    {CliCommand::List, QT_TRANSLATE_NOOP("CliUsage", "list FILE [--done] [--filter 語]..."),
     QT_TRANSLATE_NOOP("CliUsage", "TODO リストの行を番号付きで表示します"),
     QT_TRANSLATE_NOOP(
         "CliUsage",
         "  --done         DID リストの行を表示します\n"
         "  --filter 語    その語を含む行だけを表示します (6 語まで、いずれかを含めば表示)\n"
         "行はウィンドウの表示と同じ日付と時刻で始まります。番号は finish などに渡す番号で、\n"
         "--filter を付けても絞り込まない一覧での番号です。\n")},
    {CliCommand::Due, QT_TRANSLATE_NOOP("CliUsage", "due FILE [--within 期間]"),
     QT_TRANSLATE_NOOP("CliUsage",
                       "今日まで (--within なら今から期間内) に期日が来るタスクを表示します"),
     QT_TRANSLATE_NOOP(
         "CliUsage",
         "  --within 期間  今から 期間 のうちに期日が来るタスクまで表示します (省略時は今日の\n"
         "                 終わりまで)。期間は数と単位 (s 秒、m 分、h 時間、d 日、w 週) の\n"
         "                 組を続けたものです: 90m、1h30m、2d\n"
         "時刻を表示するタスクはその時刻に、日付だけのタスクはその日の始まりに期日が来ます。\n"
         "期日を過ぎたタスクを古い順に先に、続けて残りを期日の順に、list と同じ行で表示します。\n"
         "番号は finish などに渡す番号です。見出し (- で始まるタスク) は表示しません。\n"
         "終了ステータス: 0 表示するタスクがある、1 ない、2 使い方の誤りかファイルを読めない\n"
         "(ほかのコマンドと違い、ファイルを読めないときも 1 ではなく 2 です)。\n")},
    {CliCommand::Add,
     QT_TRANSLATE_NOOP("CliUsage",
                       "add FILE TEXT [--time \"YYYY/MM/DD HH:MM:SS\"] [--show-time] [--mark]"),
     QT_TRANSLATE_NOOP("CliUsage", "タスクを TODO リストの末尾に追加します"),
     QT_TRANSLATE_NOOP(
         "CliUsage",
         "  --time 日時    タスクの日時 (省略時は現在)。項目編集と同じ読み方をします\n"
         "  --show-time    TODO リストに時刻を表示します\n"
         "  --mark         マークを付けます\n"
         "FILE がなければ新しいリストを作ります。\n")},
    {CliCommand::Finish, QT_TRANSLATE_NOOP("CliUsage", "finish FILE ROW"),
     QT_TRANSLATE_NOOP("CliUsage", "TODO リストの ROW 行目を終了します"), kRowDetails},
    {CliCommand::Restore, QT_TRANSLATE_NOOP("CliUsage", "restore FILE ROW"),
     QT_TRANSLATE_NOOP("CliUsage", "DID リストの ROW 行目を戻します"), kRowDetails},
    {CliCommand::Exclude, QT_TRANSLATE_NOOP("CliUsage", "exclude FILE ROW"),
     QT_TRANSLATE_NOOP("CliUsage", "DID リストの ROW 行目を排除します"), kRowDetails},
    {CliCommand::Up, QT_TRANSLATE_NOOP("CliUsage", "up FILE ROW"),
     QT_TRANSLATE_NOOP("CliUsage", "TODO リストの ROW 行目を上へ移動します"), kRowDetails},
    {CliCommand::Down, QT_TRANSLATE_NOOP("CliUsage", "down FILE ROW"),
     QT_TRANSLATE_NOOP("CliUsage", "TODO リストの ROW 行目を下へ移動します"), kRowDetails},
    {CliCommand::Export,
     QT_TRANSLATE_NOOP("CliUsage",
                       "export FILE --format csv|json|markdown|ics|todotxt [--output PATH]"),
     QT_TRANSLATE_NOOP("CliUsage", "すべてのタスクを他のプログラムが読める形式で書き出します"),
     QT_TRANSLATE_NOOP(
         "CliUsage",
         "  --format 形式  csv (UTF-8、BOM 付き)、json、markdown、ics (iCalendar)、todotxt\n"
         "  --output PATH  標準出力の代わりに PATH へ書き出します\n")},
    {CliCommand::Sync,
     QT_TRANSLATE_NOOP("CliUsage",
                       "sync FILE [--url URL] [--user 名前] [--collection 名前] "
                       "[--password-file F] [--ca-file F] [--unlink]"),
     QT_TRANSLATE_NOOP("CliUsage", "リストを CalDAV サーバーのタスク コレクションと同期します"),
     QT_TRANSLATE_NOOP(
         "CliUsage",
         "  --url URL           サーバー、プリンシパルまたはコレクションの URL にリンクして\n"
         "                      同期します (リンクし直すときも)。次からは FILE だけで同期します\n"
         "  --user 名前         ログインするユーザー名\n"
         "  --collection 名前   使うコレクションの名前 (省略時は FILE の名前、なければ作ります)\n"
         "  --password-file F   パスワードを F の最初の行から読みます\n"
         "  --ca-file F         サーバーの証明書を F の認証局でも確かめます\n"
         "  --unlink            リンクと同期の記録を消します (タスクは消しません)\n"
         "パスワードは --password-file、環境変数 QUONDA_SYNC_PASSWORD、デスクトップの\n"
         "パスワード保存の順に探します。HTTP はこのコンピューターのサーバーにだけ使えます。\n")},
}};

const CommandUsage& UsageOf(CliCommand command) {
    for (const CommandUsage& usage : kUsages) {
        if (usage.command == command) return usage;
    }
    // A command without a row gets the text of list, the first row, so there is a reference to
    // return in any case.
    return kUsages[0];
}

}  // namespace

QString UsageText(std::optional<CliCommand> command) {
    if (command) {
        const CommandUsage& spec = UsageOf(*command);
        // The three texts go in through one arg call, which replaces the markers in a single pass,
        // so a %1 inside a text would stay as it is. For finish this gives "finish FILE ROW" after
        // the program name, then the summary with its 。, then the explanation of ROW.
        return QCoreApplication::translate("CliUsage", "使い方: quonda-cli %1\n%2。\n%3")
            .arg(Tr(spec.synopsis), Tr(spec.summary), Tr(spec.details));
    }
    QString text = QCoreApplication::translate(
        "CliUsage",
        "使い方: quonda-cli コマンド [オプション]\n"
        "Quonda のタスク ファイル (.qndlst) を端末から読み書きします。\n"
        "FILE はタスク ファイル、ROW はウィンドウのリストでの行の番号 (1 から) です。\n\n"
        "コマンド:\n");
    for (const CommandUsage& spec : kUsages) {
        text += QStringLiteral("  %1\n      %2\n").arg(Tr(spec.synopsis), Tr(spec.summary));
    }
    // The exit statuses of due also stand in its details above; the two have to stay in step.
    text += QCoreApplication::translate(
        "CliUsage",
        "\n  --help     この説明 (コマンドの後に付けるとそのコマンドの説明)\n"
        "  --version  版を表示します\n\n"
        "終了ステータス: 0 成功、1 ファイルを扱えないか実行できない、2 使い方の誤り\n"
        "(due は 0 表示するタスクがある、1 ない、2 使い方の誤りかファイルを読めない)\n");
    return text;
}
