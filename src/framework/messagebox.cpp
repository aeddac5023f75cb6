/*
 * Hands the request to the messageBox hook and returns its result.
 */
#include "framework/messagebox.h"

#include "framework/hooks.h"

int AfxMessageBox(const QString& text, MessageIcon icon, MessageButtons buttons) {
    return FrameworkHooks().messageBox(text, icon, buttons);
}
