// The command line of quonda-cli read into a request: which sub-command, on which file, with
// which values. Reading only: nothing here touches a file, and every mistake is a usage error.
// Each sub-command's options are a table; the parser is our own, as a heading task such as
// "-仕事" must be a positional value. The usage texts are apart (cli/usage).
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "cli/export/exporters.h"

enum class CliCommand { List, Add, Finish, Restore, Exclude, Up, Down, Export, Sync, Due };

// At most as many --filter words as the board has filters.
constexpr int kMaxFilterWords = 6;

struct CliRequest {
    enum class Kind { Run, Help, Version };
    Kind kind = Kind::Run;
    // The sub-command to run, or whose help to show; none for the program's own help.
    std::optional<CliCommand> command;

    QString file;
    // add
    QString text;
    std::optional<QString> time;
    bool showTime = false;
    bool mark = false;
    // list
    bool done = false;
    QStringList filters;
    // finish, restore, exclude, up, down: the row counted from 1, or -1 for a number too large
    // to be a row; rowText as given, for messages.
    int row = 0;
    QString rowText;
    // export
    ExportFormat format = ExportFormat::Csv;
    QString output;
    // sync
    QString url;
    QString user;
    QString collection;
    QString passwordFile;
    QString caFile;
    bool unlink = false;
    // due: the span from now in seconds, always above 0; none for the rest of today.
    std::optional<int64_t> within;
};

// A request, or the reason the command line is not one (and the sub-command it named, for the
// usage to show with it).
struct ParsedArguments {
    std::optional<CliRequest> request;
    QString error;
    std::optional<CliCommand> command;
};

// args without the program's name.
ParsedArguments ParseArguments(const QStringList& args);
