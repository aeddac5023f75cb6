/*
 * Turns the words of a command line into a request or a usage error. The first word picks help,
 * version or a row of the table of sub-commands; that row says how many positional values the
 * command takes, whether the second is a row number, and which options it knows. Options write
 * straight into the request through small functions held in the table, while positional words are
 * gathered and checked only once every word is read. The first mistake ends the parse, and the
 * half-filled request is dropped with it.
 */
#include "cli/arguments.h"

#include <QCoreApplication>
#include <array>
#include <limits>
#include <set>
#include <vector>

namespace {

// The match is exact and case-sensitive: "csv" is found, "CSV" gives nothing and becomes
// ApplyFormat's error.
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
    // At most 18 digits get here, so the value is below 10^18 and fits 64 bits. 1000000 is kept
    // and 1000001 becomes -1; 0 passes as 0, and leading zeros do not matter ("007" is 7).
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
    // Each turn of the loop reads one number and its unit: "1h30m" adds 1 * 3600, then 30 * 60,
    // for 5400. Units may come in any order and may repeat.
    int64_t total = 0;
    int i = 0;
    while (i < text.size()) {
        const int start = i;
        int64_t number = 0;
        for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
            const int digit = text[i].unicode() - '0';
            // Tested before multiplying, as signed overflow is undefined: number * 10 + digit
            // stays within kMax exactly when this does not hold.
            if (number > (kMax - digit) / 10) return std::nullopt;
            number = number * 10 + digit;
        }
        // No digits before the unit ("m", "1hm") or no unit after the digits ("90") is a mistake.
        if (i == start || i == text.size()) return std::nullopt;
        const int64_t unit = unitSeconds(text[i++]);
        // Dividing the room left by the unit keeps both the product and the sum within kMax. The
        // test for 0 must come first, since an unknown unit would otherwise divide by zero.
        if (unit == 0 || number > (kMax - total) / unit) return std::nullopt;
        total += number * unit;
    }
    // Catches the empty text, for which the loop never runs, as well as "0m". A zero part beside
    // others is fine: "0h5m" is 300.
    if (total == 0) return std::nullopt;
    return total;
}

// Leaves parsed.request empty, which is how RunCli tells a mistake from a request.
ParsedArguments Usage(const QString& error, std::optional<CliCommand> command) {
    ParsedArguments parsed;
    parsed.error = error;
    parsed.command = command;
    return parsed;
}

// An option of a sub-command: a flag, or one that takes a value (the next word, or after "=").
// apply reads it into the request: a flag's value is empty; false, with error, when the value
// is not one the option takes.
struct OptionSpec {
    const char* name;
    bool takesValue;
    bool (*apply)(CliRequest& r, const QString& value, QString& error);
};

// What a sub-command takes: its positional values (FILE, then TEXT or ROW) and its options.
struct CommandSpec {
    CliCommand command;
    const char* name;
    int positionals;
    bool takesRow;
    std::vector<OptionSpec> options;
    const char* required = nullptr;  // an option that must be given
};

bool ApplyFilter(CliRequest& r, const QString& value, QString& error) {
    // Each --filter adds one word, so the sixth is still taken and the seventh is refused.
    if (r.filters.size() == kMaxFilterWords) {
        error = QCoreApplication::translate("CliUsage", "--filter は %1 語までです")
                    .arg(kMaxFilterWords);
        return false;
    }
    r.filters << value;
    return true;
}

bool ApplyFormat(CliRequest& r, const QString& value, QString& error) {
    const std::optional<ExportFormat> format = FormatNamed(value);
    if (!format) {
        error = QCoreApplication::translate("CliUsage", "形式 %1 は書き出せません").arg(value);
        return false;
    }
    r.format = *format;
    return true;
}

bool ApplyWithin(CliRequest& r, const QString& value, QString& error) {
    // within doubles as the result of the reading: empty after this line means the value was
    // refused, and the request is then dropped by the caller.
    r.within = ReadDuration(value);
    if (!r.within) {
        error = QCoreApplication::translate(
                    "CliUsage",
                    "期間 %1 を読めません。数と単位 (s、m、h、d、w) の組で書きます: 90m、1h30m、2d")
                    .arg(value);
        return false;
    }
    return true;
}

// Options that only set a field.
template <bool CliRequest::*field>
bool SetFlag(CliRequest& r, const QString&, QString&) {
    r.*field = true;
    return true;
}
// The field is a template argument, not a captured value, so each use is a plain function that
// fits OptionSpec::apply.
template <QString CliRequest::*field>
bool SetText(CliRequest& r, const QString& value, QString&) {
    r.*field = value;
    return true;
}
// Separate from SetText because time is an optional: "--time=" stores an empty string, which still
// differs from no --time at all.
bool SetTime(CliRequest& r, const QString& value, QString&) {
    r.time = value;
    return true;
}

// The sub-commands in the order the usage lists them.
const std::array<CommandSpec, 10>& Commands() {
    // Built at the first call and kept until the program ends, so the pointers FindCommand returns
    // stay valid. The array size must follow when a command is added.
    static const std::array<CommandSpec, 10> commands = {{
        {CliCommand::List,
         "list",
         1,
         false,
         {{"--done", false, SetFlag<&CliRequest::done>}, {"--filter", true, ApplyFilter}}},
        {CliCommand::Due, "due", 1, false, {{"--within", true, ApplyWithin}}},
        {CliCommand::Add,
         "add",
         2,
         false,
         {{"--time", true, SetTime},
          {"--show-time", false, SetFlag<&CliRequest::showTime>},
          {"--mark", false, SetFlag<&CliRequest::mark>}}},
        {CliCommand::Finish, "finish", 2, true, {}},
        {CliCommand::Restore, "restore", 2, true, {}},
        {CliCommand::Exclude, "exclude", 2, true, {}},
        {CliCommand::Up, "up", 2, true, {}},
        {CliCommand::Down, "down", 2, true, {}},
        {CliCommand::Export,
         "export",
         1,
         false,
         {{"--format", true, ApplyFormat}, {"--output", true, SetText<&CliRequest::output>}},
         "--format"},
        {CliCommand::Sync,
         "sync",
         1,
         false,
         {{"--url", true, SetText<&CliRequest::url>},
          {"--user", true, SetText<&CliRequest::user>},
          {"--collection", true, SetText<&CliRequest::collection>},
          {"--password-file", true, SetText<&CliRequest::passwordFile>},
          {"--ca-file", true, SetText<&CliRequest::caFile>},
          {"--unlink", false, SetFlag<&CliRequest::unlink>}}},
    }};
    return commands;
}

const CommandSpec* FindCommand(const QString& name) {
    for (const CommandSpec& spec : Commands()) {
        if (name == QLatin1String(spec.name)) return &spec;
    }
    return nullptr;
}

// Reads option name of spec (value is set for --name=value) into request; false with error set
// on a mistake. A value that is not inline is the next word, and i moves past it.
bool ReadOption(const CommandSpec& spec, const QString& name, std::optional<QString> value,
                const QStringList& args, int& i, CliRequest& request, QString& error) {
    for (const OptionSpec& option : spec.options) {
        // Names match whole; a shortened option such as "--filt" falls through to the error at the
        // end.
        if (name != QLatin1String(option.name)) continue;
        if (!option.takesValue) {
            // Tests for the presence of a value, not its content, so "--done=" is refused too.
            if (value) {
                error = QCoreApplication::translate("CliUsage", "%1 は値を取りません").arg(name);
                return false;
            }
            return option.apply(request, QString(), error);
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                error = QCoreApplication::translate("CliUsage", "%1 には値が必要です").arg(name);
                return false;
            }
            // The next word is taken whatever it looks like: "--filter --done" filters by "--done"
            // and does not set the flag. Since i is the caller's loop index, the word is not read
            // again as an argument.
            value = args[++i];
        }
        return option.apply(request, *value, error);
    }
    error = QCoreApplication::translate("CliUsage", "%1 というオプションはありません").arg(name);
    return false;
}

}  // namespace

// Options and positional values may mix in any order after the sub-command's name. The number of
// positional values and the required option are checked after the loop, as either may still come
// in a later word.
ParsedArguments ParseArguments(const QStringList& args) {
    if (args.isEmpty())
        return Usage(QCoreApplication::translate("CliUsage", "コマンドがありません"), std::nullopt);
    CliRequest request;
    const QString& first = args[0];
    if (first == QLatin1String("--help") || first == QLatin1String("-h") ||
        first == QLatin1String("help")) {
        request.kind = CliRequest::Kind::Help;
        // An unknown name here is no mistake: command stays empty, which asks for the program's
        // own help. Words after the second are ignored.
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

    std::set<QString> given;
    QStringList positionals;
    bool optionsEnded = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Only "--" words are options, so a separator task such as "-Work" needs no "--".
        if (optionsEnded || !arg.startsWith(QLatin1String("--")) || arg == QLatin1String("-")) {
            positionals << arg;
            continue;
        }
        // Only the first "--" is dropped; after it each word is positional, so a task text such as
        // "--done" can be given, and a second "--" is a value itself.
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Help wins over missing values and a missing required option, since neither has been
        // checked yet. A bad option earlier in the line has already returned its error.
        if (arg == QLatin1String("--help")) {
            request.kind = CliRequest::Kind::Help;
            return {request, QString(), request.command};
        }
        // Splits at the first "=" only, so "--filter=a=b" has the value "a=b". With nothing after
        // the "=" the value is empty but present, and the next word is not consumed.
        const int eq = arg.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? arg : arg.left(eq);
        const std::optional<QString> value =
            eq < 0 ? std::nullopt : std::optional<QString>(arg.mid(eq + 1));
        QString error;
        if (!ReadOption(*spec, name, value, args, i, request, error)) {
            return Usage(error, spec->command);
        }
        // Records the name without its value, the form in which spec->required is looked up.
        // Giving an option twice is allowed: the last value stays, except that --filter collects
        // them.
        given.insert(name);
    }
    // Also guards the indexing below: each command in the table takes at least one positional
    // value, and add and the commands with takesRow take two.
    if (positionals.size() != spec->positionals) {
        return Usage(positionals.size() < spec->positionals
                         ? QCoreApplication::translate("CliUsage", "引数が足りません")
                         : QCoreApplication::translate("CliUsage", "引数が多すぎます: %1")
                               .arg(positionals.last()),
                     spec->command);
    }
    // The request alone cannot tell whether --format was given, because format starts out as Csv;
    // hence the set of names.
    if (spec->required && given.count(QLatin1String(spec->required)) == 0) {
        return Usage(QCoreApplication::translate("CliUsage", "%1 が必要です")
                         .arg(QLatin1String(spec->required)),
                     spec->command);
    }
    request.file = positionals[0];
    if (spec->command == CliCommand::Add) request.text = positionals[1];
    if (spec->takesRow) {
        // An empty result is a usage error, but -1 goes on as the row: "finish FILE 5000000"
        // parses, and refusing it is left to the command.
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
