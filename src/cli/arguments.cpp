#include "cli/arguments.h"

#include <QCoreApplication>
#include <array>
#include <limits>

namespace {

// What a sub-command takes: its positional values, and which options.
struct CommandSpec {
    CliCommand command;
    const char* name;
    const char* synopsis;
    const char* summary;
    const char* details;
    int positionals;  // FILE, then TEXT or ROW
    bool takesRow;
};

// The usage texts are marked for Qt's translation tools under this context.
QString Tr(const char* text) {
    return QCoreApplication::translate("CliUsage", text);
}

// What a row command's ROW is.
constexpr char kRowDetails[] = QT_TRANSLATE_NOOP(
    "CliUsage", "ROW は list が示す番号です (restore と exclude は list --done の番号)。\n");

const std::array<CommandSpec, 10> kCommands = {{
    {CliCommand::List, "list", QT_TRANSLATE_NOOP("CliUsage", "list FILE [--done] [--filter 語]..."),
     QT_TRANSLATE_NOOP("CliUsage", "TODO リストの行を番号付きで表示します"),
     QT_TRANSLATE_NOOP(
         "CliUsage",
         "  --done         DID リストの行を表示します\n"
         "  --filter 語    その語を含む行だけを表示します (6 語まで、いずれかを含めば表示)\n"
         "行はウィンドウの表示と同じ日付と時刻で始まります。番号は finish などに渡す番号で、\n"
         "--filter を付けても絞り込まない一覧での番号です。\n"),
     1, false},
    {CliCommand::Due, "due", QT_TRANSLATE_NOOP("CliUsage", "due FILE [--within 期間]"),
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
         "(ほかのコマンドと違い、ファイルを読めないときも 1 ではなく 2 です)。\n"),
     1, false},
    {CliCommand::Add, "add",
     QT_TRANSLATE_NOOP("CliUsage",
                       "add FILE TEXT [--time \"YYYY/MM/DD HH:MM:SS\"] [--show-time] [--mark]"),
     QT_TRANSLATE_NOOP("CliUsage", "タスクを TODO リストの末尾に追加します"),
     QT_TRANSLATE_NOOP(
         "CliUsage",
         "  --time 日時    タスクの日時 (省略時は現在)。項目編集と同じ読み方をします\n"
         "  --show-time    TODO リストに時刻を表示します\n"
         "  --mark         マークを付けます\n"
         "FILE がなければ新しいリストを作ります。\n"),
     2, false},
    {CliCommand::Finish, "finish", QT_TRANSLATE_NOOP("CliUsage", "finish FILE ROW"),
     QT_TRANSLATE_NOOP("CliUsage", "TODO リストの ROW 行目を終了します"), kRowDetails, 2, true},
    {CliCommand::Restore, "restore", QT_TRANSLATE_NOOP("CliUsage", "restore FILE ROW"),
     QT_TRANSLATE_NOOP("CliUsage", "DID リストの ROW 行目を戻します"), kRowDetails, 2, true},
    {CliCommand::Exclude, "exclude", QT_TRANSLATE_NOOP("CliUsage", "exclude FILE ROW"),
     QT_TRANSLATE_NOOP("CliUsage", "DID リストの ROW 行目を排除します"), kRowDetails, 2, true},
    {CliCommand::Up, "up", QT_TRANSLATE_NOOP("CliUsage", "up FILE ROW"),
     QT_TRANSLATE_NOOP("CliUsage", "TODO リストの ROW 行目を上へ移動します"), kRowDetails, 2, true},
    {CliCommand::Down, "down", QT_TRANSLATE_NOOP("CliUsage", "down FILE ROW"),
     QT_TRANSLATE_NOOP("CliUsage", "TODO リストの ROW 行目を下へ移動します"), kRowDetails, 2, true},
    {CliCommand::Export, "export",
     QT_TRANSLATE_NOOP("CliUsage",
                       "export FILE --format csv|json|markdown|ics|todotxt [--output PATH]"),
     QT_TRANSLATE_NOOP("CliUsage", "すべてのタスクを他のプログラムが読める形式で書き出します"),
     QT_TRANSLATE_NOOP(
         "CliUsage",
         "  --format 形式  csv (UTF-8、BOM 付き)、json、markdown、ics (iCalendar)、todotxt\n"
         "  --output PATH  標準出力の代わりに PATH へ書き出します\n"),
     1, false},
    {CliCommand::Sync, "sync",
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
         "パスワード保存の順に探します。HTTP はこのコンピューターのサーバーにだけ使えます。\n"),
     1, false},
}};

const CommandSpec* FindCommand(const QString& name) {
    for (const CommandSpec& spec : kCommands) {
        if (name == QLatin1String(spec.name)) return &spec;
    }
    return nullptr;
}

const CommandSpec& SpecOf(CliCommand command) {
    for (const CommandSpec& spec : kCommands) {
        if (spec.command == command) return spec;
    }
    return kCommands[0];
}

std::optional<ExportFormat> FormatNamed(const QString& name) {
    static const std::array<std::pair<const char*, ExportFormat>, 5> kFormats = {{
        {"csv", ExportFormat::Csv},
        {"json", ExportFormat::Json},
        {"markdown", ExportFormat::Markdown},
        {"ics", ExportFormat::Ics},
        {"todotxt", ExportFormat::TodoTxt},
    }};
    for (const auto& [n, format] : kFormats) {
        if (name == QLatin1String(n)) return format;
    }
    return std::nullopt;
}

// A row number: decimal digits only. Too many digits still name no row.
std::optional<int> ReadRow(const QString& text) {
    if (text.isEmpty() || text.size() > 18)
        return text.isEmpty() ? std::nullopt : std::optional(-1);
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    }
    const qlonglong value = text.toLongLong();
    return value > 1000000 ? -1 : static_cast<int>(value);
}

// A span such as "90m", "1h30m" or "2d": parts of decimal digits and a unit, added up. Nothing
// for anything else, for a total of 0, and for a total past 64 bits of seconds.
std::optional<int64_t> ReadDuration(const QString& text) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const auto unitSeconds = [](QChar unit) -> int64_t {
        switch (unit.unicode()) {
            case 's':
                return 1;
            case 'm':
                return 60;
            case 'h':
                return 3600;
            case 'd':
                return 86400;
            case 'w':
                return 7 * 86400;
            default:
                return 0;
        }
    };
    int64_t total = 0;
    int i = 0;
    while (i < text.size()) {
        const int start = i;
        int64_t number = 0;
        for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
            const int digit = text[i].unicode() - '0';
            if (number > (kMax - digit) / 10) return std::nullopt;
            number = number * 10 + digit;
        }
        if (i == start || i == text.size()) return std::nullopt;
        const int64_t unit = unitSeconds(text[i++]);
        if (unit == 0 || number > (kMax - total) / unit) return std::nullopt;
        total += number * unit;
    }
    if (total == 0) return std::nullopt;
    return total;
}

ParsedArguments Usage(const QString& error, std::optional<CliCommand> command) {
    ParsedArguments parsed;
    parsed.error = error;
    parsed.command = command;
    return parsed;
}

// The options of one sub-command, read into request; false with error set on a mistake.
class OptionReader {
public:
    OptionReader(const CommandSpec& spec, CliRequest& request) : m_spec(spec), m_r(request) {}

    // name is the option without its value; value is set for --name=value.
    bool Read(const QString& name, std::optional<QString> inlineValue, const QStringList& args,
              int& i, QString& error) {
        const auto takeValue = [&]() -> std::optional<QString> {
            if (inlineValue) return inlineValue;
            if (i + 1 < args.size()) return args[++i];
            error = QCoreApplication::translate("CliUsage", "%1 には値が必要です").arg(name);
            return std::nullopt;
        };
        const auto flag = [&](bool& target) {
            if (inlineValue) {
                error = QCoreApplication::translate("CliUsage", "%1 は値を取りません").arg(name);
                return false;
            }
            target = true;
            return true;
        };
        const CliCommand c = m_spec.command;
        if (c == CliCommand::List && name == QLatin1String("--done")) return flag(m_r.done);
        if (c == CliCommand::List && name == QLatin1String("--filter")) {
            const std::optional<QString> v = takeValue();
            if (!v) return false;
            if (m_r.filters.size() == kMaxFilterWords) {
                error = QCoreApplication::translate("CliUsage", "--filter は %1 語までです")
                            .arg(kMaxFilterWords);
                return false;
            }
            m_r.filters << *v;
            return true;
        }
        if (c == CliCommand::Add && name == QLatin1String("--show-time")) return flag(m_r.showTime);
        if (c == CliCommand::Add && name == QLatin1String("--mark")) return flag(m_r.mark);
        if (c == CliCommand::Add && name == QLatin1String("--time")) {
            m_r.time = takeValue();
            return m_r.time.has_value();
        }
        if (c == CliCommand::Export && name == QLatin1String("--format")) {
            const std::optional<QString> v = takeValue();
            if (!v) return false;
            const std::optional<ExportFormat> format = FormatNamed(*v);
            if (!format) {
                error = QCoreApplication::translate("CliUsage", "形式 %1 は書き出せません").arg(*v);
                return false;
            }
            m_r.format = *format;
            m_formatGiven = true;
            return true;
        }
        if (c == CliCommand::Export && name == QLatin1String("--output")) {
            const std::optional<QString> v = takeValue();
            if (!v) return false;
            m_r.output = *v;
            return true;
        }
        if (c == CliCommand::Due && name == QLatin1String("--within")) {
            const std::optional<QString> v = takeValue();
            if (!v) return false;
            m_r.within = ReadDuration(*v);
            if (!m_r.within) {
                error = QCoreApplication::translate(
                            "CliUsage",
                            "期間 %1 を読めません。数と単位 (s、m、h、d、w) の組で書きます: "
                            "90m、1h30m、2d")
                            .arg(*v);
                return false;
            }
            return true;
        }
        if (c == CliCommand::Sync) {
            if (name == QLatin1String("--unlink")) return flag(m_r.unlink);
            QString* target = name == QLatin1String("--url")             ? &m_r.url
                              : name == QLatin1String("--user")          ? &m_r.user
                              : name == QLatin1String("--collection")    ? &m_r.collection
                              : name == QLatin1String("--password-file") ? &m_r.passwordFile
                              : name == QLatin1String("--ca-file")       ? &m_r.caFile
                                                                         : nullptr;
            if (target) {
                const std::optional<QString> v = takeValue();
                if (!v) return false;
                *target = *v;
                return true;
            }
        }
        error =
            QCoreApplication::translate("CliUsage", "%1 というオプションはありません").arg(name);
        return false;
    }

    bool formatGiven() const { return m_formatGiven; }

private:
    const CommandSpec& m_spec;
    CliRequest& m_r;
    bool m_formatGiven = false;
};

}  // namespace

ParsedArguments ParseArguments(const QStringList& args) {
    if (args.isEmpty())
        return Usage(QCoreApplication::translate("CliUsage", "コマンドがありません"), std::nullopt);
    CliRequest request;
    const QString& first = args[0];
    if (first == QLatin1String("--help") || first == QLatin1String("-h") ||
        first == QLatin1String("help")) {
        request.kind = CliRequest::Kind::Help;
        if (args.size() > 1) {
            if (const CommandSpec* spec = FindCommand(args[1])) request.command = spec->command;
        }
        return {request, QString(), request.command};
    }
    if (first == QLatin1String("--version")) {
        request.kind = CliRequest::Kind::Version;
        return {request, QString(), std::nullopt};
    }
    const CommandSpec* spec = FindCommand(first);
    if (!spec)
        return Usage(
            QCoreApplication::translate("CliUsage", "%1 というコマンドはありません").arg(first),
            std::nullopt);
    request.command = spec->command;

    OptionReader options(*spec, request);
    QStringList positionals;
    bool optionsEnded = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Only "--" words are options, so a separator task such as "-Work" needs no "--".
        if (optionsEnded || !arg.startsWith(QLatin1String("--")) || arg == QLatin1String("-")) {
            positionals << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (arg == QLatin1String("--help")) {
            request.kind = CliRequest::Kind::Help;
            return {request, QString(), request.command};
        }
        const int eq = arg.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? arg : arg.left(eq);
        const std::optional<QString> value =
            eq < 0 ? std::nullopt : std::optional<QString>(arg.mid(eq + 1));
        QString error;
        if (!options.Read(name, value, args, i, error)) return Usage(error, spec->command);
    }
    if (positionals.size() != spec->positionals) {
        return Usage(positionals.size() < spec->positionals
                         ? QCoreApplication::translate("CliUsage", "引数が足りません")
                         : QCoreApplication::translate("CliUsage", "引数が多すぎます: %1")
                               .arg(positionals.last()),
                     spec->command);
    }
    if (spec->command == CliCommand::Export && !options.formatGiven()) {
        return Usage(QCoreApplication::translate("CliUsage", "--format が必要です"), spec->command);
    }
    request.file = positionals[0];
    if (spec->command == CliCommand::Add) request.text = positionals[1];
    if (spec->takesRow) {
        const std::optional<int> row = ReadRow(positionals[1]);
        if (!row) {
            return Usage(QCoreApplication::translate("CliUsage", "ROW は行の番号です: %1")
                             .arg(positionals[1]),
                         spec->command);
        }
        request.row = *row;
        request.rowText = positionals[1];
    }
    return {request, QString(), spec->command};
}

QString UsageText(std::optional<CliCommand> command) {
    if (command) {
        const CommandSpec& spec = SpecOf(*command);
        return QCoreApplication::translate("CliUsage", "使い方: quonda-cli %1\n%2。\n%3")
            .arg(Tr(spec.synopsis), Tr(spec.summary), Tr(spec.details));
    }
    QString text = QCoreApplication::translate(
        "CliUsage",
        "使い方: quonda-cli コマンド [オプション]\n"
        "Quonda のタスク ファイル (.qndlst) を端末から読み書きします。\n"
        "FILE はタスク ファイル、ROW はウィンドウのリストでの行の番号 (1 から) です。\n\n"
        "コマンド:\n");
    for (const CommandSpec& spec : kCommands) {
        text += QStringLiteral("  %1\n      %2\n").arg(Tr(spec.synopsis), Tr(spec.summary));
    }
    text += QCoreApplication::translate(
        "CliUsage",
        "\n  --help     この説明 (コマンドの後に付けるとそのコマンドの説明)\n"
        "  --version  版を表示します\n\n"
        "終了ステータス: 0 成功、1 ファイルを扱えないか実行できない、2 使い方の誤り\n"
        "(due は 0 表示するタスクがある、1 ない、2 使い方の誤りかファイルを読めない)\n");
    return text;
}
