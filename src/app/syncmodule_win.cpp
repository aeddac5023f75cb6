// On Windows the sync is linked into the program (src/app/CMakeLists.txt says why).
#include "app/listsync.h"
#include "app/syncmodule.h"

std::unique_ptr<WindowSync> NewListSync(CMainFrame& frame, CSettingsStore& settings, QString*) {
    return std::make_unique<ListSync>(frame, settings);
}
