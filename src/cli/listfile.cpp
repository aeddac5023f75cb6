#include "cli/listfile.h"

#include <QFileInfo>
#include <memory>

#include "cli/report.h"
#include "store/autosave.h"
#include "store/quondadoc.h"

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
    return AutoSave(*doc) ? kExitDone : kExitRefused;
}
