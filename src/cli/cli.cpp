/*
 * Parses the command line and hands the request to the function that carries it out, whose result
 * becomes the exit status. Help and version are answered here, before any sub-command is looked
 * at. A mistake prints its reason and then the usage, both before any command runs.
 */
#include "cli/cli.h"

#include "cli/arguments.h"
#include "cli/duecommand.h"
#include "cli/exportcommand.h"
#include "cli/itemcommands.h"
#include "cli/listcommand.h"
#include "cli/report.h"
#include "cli/synccommand.h"
#include "cli/usage.h"

#ifndef QUONDA_VERSION
// Must be a string literal, as it is joined to its neighbours at compile time in the version text.
#define QUONDA_VERSION "0"
#endif

namespace {

bool Print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return WriteBytes(stream,
                      std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

}  // namespace

int RunCli(const QStringList& args) {
    InstallMessageHook();
    const ParsedArguments parsed = ParseArguments(args);
    if (!parsed.request) {
        ReportMessage(parsed.error);
        Print(stderr, UsageText(parsed.command));
        return kExitUsage;
    }
    const CliRequest& request = *parsed.request;
    switch (request.kind) {
        case CliRequest::Kind::Help:
            // Help that could not be written is a failure, so a script does not take cut-off
            // output for success.
            return Print(stdout, UsageText(request.command)) ? kExitDone : kExitRefused;
        case CliRequest::Kind::Version:
            return Print(stdout, QStringLiteral("quonda-cli " QUONDA_VERSION "\n")) ? kExitDone
                                                                                    : kExitRefused;
        case CliRequest::Kind::Run:
            break;
    }
    // command is set here: ParseArguments leaves it empty only for help, version and mistakes,
    // which have all returned above.
    switch (*request.command) {
        case CliCommand::List:
            return RunList(request);
        case CliCommand::Due:
            return RunDue(request);
        case CliCommand::Add:
            return RunAdd(request);
        case CliCommand::Export:
            return RunExport(request);
        case CliCommand::Sync:
            return RunSync(request);
        // The five commands that take a row number: finish, restore, exclude, up and down.
        default:
            return RunRowCommand(request);
    }
}
