#include "framework/hooks.h"

#include <ctime>

namespace {

FrameworkHookTable MakeDefaultHooks() {
    FrameworkHookTable hooks;
    hooks.messageBox = [](const QString&, MessageIcon) { return IDOK; };
    hooks.waitCursor = [](bool) {};
    hooks.now = [] { return static_cast<int64_t>(std::time(nullptr)); };
    return hooks;
}

}  // namespace

FrameworkHookTable& FrameworkHooks() {
    static FrameworkHookTable hooks = MakeDefaultHooks();
    return hooks;
}

int AfxMessageBox(const QString& text, MessageIcon icon) {
    return FrameworkHooks().messageBox(text, icon);
}

CWaitCursor::CWaitCursor() {
    FrameworkHooks().waitCursor(true);
}
CWaitCursor::~CWaitCursor() {
    FrameworkHooks().waitCursor(false);
}
