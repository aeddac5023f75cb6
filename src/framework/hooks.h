// The framework's replaceable seams: everything that would block on the user or depend on the
// moment. The program installs the real ones at start-up; a test installs recorded answers.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "framework/messagebox.h"

class CDialog;

// A colour as 0x00BBGGRR: red in the low byte.
using COLORREF = uint32_t;

// What a file dialog is asked for.
enum class FileDialogKind { Open, SaveAs };

struct FrameworkHookTable {
    // Shows a message box with the given buttons; returns the button pressed (IDOK, IDYES,
    // IDNO, IDCANCEL).
    std::function<int(const QString& text, MessageIcon icon, MessageButtons buttons)> messageBox;
    // Shows (true) or takes away (false) the wait cursor.
    std::function<void(bool busy)> waitCursor;
    // The system clock in seconds since the epoch.
    std::function<int64_t()> now;
    // Runs a dialog that is ready to be shown modally and returns how it ended. Empty by
    // default: the dialog runs its own modal loop.
    std::function<int(CDialog& dialog)> showModal;
    // Shows the colour dialog with colour selected; true, with colour set to the choice, when
    // the user confirms. Default: cancelled.
    std::function<bool(COLORREF& colour)> chooseColor;
    // Shows the file dialog of kind, starting at initialPath; the chosen path, or empty when
    // the user cancels. Default: cancelled.
    std::function<QString(FileDialogKind kind, const QString& initialPath)> chooseFile;
};

// The hook table of this process. Defaults: no message box (answers IDOK), no cursor, the
// system clock.
FrameworkHookTable& FrameworkHooks();

// Shows the wait cursor for the lifetime of the object.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
