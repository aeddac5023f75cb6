/*
 * Sends messages to standard error and command results to standard output, both through
 * WriteBytes, which flushes each time so that its result covers the actual write.
 */
#include "cli/report.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cerrno>

#include "cli/messages.h"
#include "framework/fileexception.h"
#include "framework/hooks.h"

void ReportMessage(const QString& message) {
    const QByteArray line =
        QStringLiteral("%1: %2\n").arg(QLatin1String(CliText::kProgram), message).toUtf8();
    WriteBytes(stderr, std::string_view(line.constData(), static_cast<size_t>(line.size())));
}

bool RefuseFolder(const QString& path) {
    if (!QFileInfo(path).isDir()) return false;
    ReportMessage(CliText::Tr(CliText::kIsFolder).arg(path));
    return true;
}

void InstallMessageHook() {
    FrameworkHooks().messageBox = [](const QString& text, MessageIcon, MessageButtons buttons) {
        ReportMessage(text);
        return buttons == MessageButtons::Ok ? IDOK : IDCANCEL;
    };
}

bool WriteBytes(std::FILE* stream, std::string_view bytes) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
        return false;
    }
    // fwrite may only have filled the stream's buffer, so an error such as a full disk can first
    // appear here.
    return std::fflush(stream) == 0;
}

bool WriteOutput(std::string_view bytes) {
    // Cleared first, so that a value left by an earlier call is not reported as the cause of this
    // failure.
    errno = 0;
    if (WriteBytes(stdout, bytes)) return true;
    const QString name = QCoreApplication::translate("CliText", "標準出力");
    ReportMessage(FileErrorMessage(FileErrorCauseFromErrno(errno, name), name));
    return false;
}
