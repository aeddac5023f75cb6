// The framework's replaceable seams: everything that would block on the user or depend on the
// moment. The program installs the real ones at start-up; a test installs recorded answers.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class CDialog;

enum class MessageIcon { Exclamation, Stop, Information, Question };

// Results of a message box and of a modal dialog.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

struct FrameworkHookTable {
    // Shows a message box with an OK button; returns the button pressed.
    std::function<int(const QString& text, MessageIcon icon)> messageBox;
    // Shows (true) or takes away (false) the wait cursor.
    std::function<void(bool busy)> waitCursor;
    // The system clock in seconds since the epoch.
    std::function<int64_t()> now;
    // Runs a dialog that is ready to be shown modally and returns how it ended. Empty by
    // default: the dialog runs its own modal loop.
    std::function<int(CDialog& dialog)> showModal;
};

// The hook table of this process. Defaults: no message box (answers IDOK), no cursor, the
// system clock.
FrameworkHookTable& FrameworkHooks();

// Shows a message box through the hook.
int AfxMessageBox(const QString& text, MessageIcon icon);

// Shows the wait cursor for the lifetime of the object.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
