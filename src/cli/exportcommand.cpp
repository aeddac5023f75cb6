#include "cli/exportcommand.h"

#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "cli/arguments.h"
#include "cli/listfile.h"
#include "cli/messages.h"
#include "cli/report.h"
#include "framework/diskfile.h"
#include "framework/fileexception.h"
#include "store/quondadoc.h"

namespace {

// An export written over the list itself would lose every task in it.
bool SameFile(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Through a complete new file, so that a failed export leaves an earlier one whole.
bool WriteOutputFile(const QString& path, const std::string& bytes) {
    if (RefuseFolder(path)) return false;
    SaveFile file(path);
    try {
        file.Open();
        const qint64 size = static_cast<qint64>(bytes.size());
        if (file.Device().write(bytes.data(), size) != size) {
            throw CFileException(FileErrorCauseOf(file.Device(), errno));
        }
        file.Commit();
    } catch (const CFileException& e) {
        ReportMessage(FileErrorMessage(e.m_cause, path));
        return false;
    }
    return true;
}

}  // namespace

int RunExport(const CliRequest& request) {
    auto doc = std::make_unique<CQuondaDoc>();
    if (!OpenList(*doc, request.file, false)) return kExitRefused;
    if (!request.output.isEmpty() && SameFile(request.output, request.file)) {
        ReportMessage(CliText::Tr(CliText::kOutputIsList).arg(request.output));
        return kExitRefused;
    }
    std::vector<Task> tasks = ExportTasks(*doc);
    // Ids this read made and could not keep are its own: the next export would meet others.
    if (!doc->LedgerKept())
        for (Task& task : tasks) task.ledger.id = TaskId();
    const std::string bytes = ExportAs(request.format, tasks, CTime::GetCurrentTime());
    const bool written =
        request.output.isEmpty() ? WriteOutput(bytes) : WriteOutputFile(request.output, bytes);
    return written ? kExitDone : kExitRefused;
}
