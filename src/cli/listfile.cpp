#include "cli/listfile.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

#include "cli/messages.h"
#include "cli/report.h"
#include "framework/messagebox.h"
#include "store/autosave.h"
#include "store/quondadoc.h"

namespace {

constexpr int kMergeTries = 50;

}  // namespace

bool OpenList(CQuondaDoc& doc, const QString& path, bool createMissing) {
    const QFileInfo info(path);
    // A dangling link is no missing file: the open step refuses it, and nothing is created
    // wherever it points.
    const bool missing = !info.exists() && !info.isSymLink();
    if (RefuseFolder(path)) return false;
    if (!(createMissing && missing) && !doc.OnOpenDocument(path)) return false;
    doc.SetPathName(path, false);
    doc.SetTitle(info.fileName());
    return true;
}

int ChangeList(const QString& path, bool createMissing,
               const std::function<ChangeResult(CQuondaDoc&)>& change) {
    // The table is too large for the stack.
    auto doc = std::make_unique<CQuondaDoc>();
    if (!OpenList(*doc, path, createMissing)) return kExitRefused;
    switch (change(*doc)) {
        case ChangeResult::Refused:
            return kExitRefused;
        case ChangeResult::Unchanged:
            return kExitDone;
        case ChangeResult::Changed:
            break;
    }
    // Another writer (the window, another quonda-cli, the sync) saved the list since it was
    // read: both changes are kept, merged by identity as the window merges, and the save tried
    // again. Each new try follows a save of someone else's, so a few suffice unless the file
    // never stops changing.
    int tries = 0;
    CQuondaDoc& list = *doc;
    list.SetOutsideChangeHandler([&]() {
        const QString shown = QDir::toNativeSeparators(path);
        if (++tries > kMergeTries) {
            AfxMessageBox(CliText::Tr(CliText::kKeptChanging).arg(shown), MessageIcon::Exclamation);
            return SaveResult::Failed;
        }
        if (!list.MergeWithOwnFile()) {
            AfxMessageBox(CliText::Tr(CliText::kNotMergeable).arg(shown), MessageIcon::Exclamation);
            return SaveResult::Failed;
        }
        return list.SaveToOwnFile();
    });
    return AutoSave(list) ? kExitDone : kExitRefused;
}
