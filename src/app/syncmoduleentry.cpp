// The sync's module: the one symbol the program looks up in it.
#include <QtGlobal>
#include <type_traits>

#include "app/listsync.h"
#include "app/syncmodule.h"

extern "C" Q_DECL_EXPORT WindowSync* QuondaNewListSync(CMainFrame* frame,
                                                       CSettingsStore* settings) {
    return new ListSync(*frame, *settings);
}

// The program finds it by name: a change of its type must change this line too.
static_assert(std::is_same_v<decltype(&QuondaNewListSync), NewListSyncFunction>);
