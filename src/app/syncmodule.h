// The window's sync, made where its machinery is: from the sync's module, loaded the first time
// (syncmodule_posix.cpp), or linked into the program (syncmodule_win.cpp).
#pragma once

#include <QString>
#include <memory>

#include "app/windowsync.h"

class CMainFrame;
class CSettingsStore;

// The sync of frame's list, reading its intervals from settings; null when the module cannot be
// loaded, with why.
std::unique_ptr<WindowSync> NewListSync(CMainFrame& frame, CSettingsStore& settings, QString* why);

// What the module exports under kNewListSyncSymbol: a new ListSync, owned by the caller.
using NewListSyncFunction = WindowSync* (*)(CMainFrame* frame, CSettingsStore* settings);
inline constexpr char kNewListSyncSymbol[] = "QuondaNewListSync";
