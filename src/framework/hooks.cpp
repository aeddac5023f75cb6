/*
 * Keeps the process-wide hook table, filled at first use with defaults that answer without any
 * user interface, and lets CWaitCursor switch the busy state through it.
 */
#include "framework/hooks.h"

#include <ctime>

namespace {

FrameworkHookTable MakeDefaultHooks() {
    FrameworkHookTable hooks;
    hooks.messageBox = [](const QString&, MessageIcon, MessageButtons buttons) {
        // A box that asks a question is answered as cancelled.
        return buttons == MessageButtons::Ok ? IDOK : IDCANCEL;
    };
    hooks.waitCursor = [](bool) {};
    hooks.now = [] { return static_cast<int64_t>(std::time(nullptr)); };
    hooks.chooseColor = [](COLORREF&) { return false; };
    hooks.chooseFile = [](FileDialogKind, const QString&) { return QString(); };
    return hooks;
}

}  // namespace

FrameworkHookTable& FrameworkHooks() {
    static FrameworkHookTable hooks = MakeDefaultHooks();
    return hooks;
}

CWaitCursor::CWaitCursor() {
    FrameworkHooks().waitCursor(true);
}
CWaitCursor::~CWaitCursor() {
    FrameworkHooks().waitCursor(false);
}
