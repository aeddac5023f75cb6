// The list a sync works on when it is a task document: its table read slot by slot, the time
// its file was last written, and the way back through the document's own save, so that a
// window or a second program holding the file follows the change.
#pragma once

#include "sync/syncengine.h"

class CQuondaDoc;

// doc must outlive the sync.
SyncedList SyncedListOf(CQuondaDoc& doc);
