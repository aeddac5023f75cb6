/*
 * A document without a path counts as success, with nothing written.
 */
#include "store/autosave.h"

#include "framework/document.h"

bool AutoSave(CDocument& doc) {
    if (doc.GetPathName().isEmpty()) return true;
    return doc.SaveToOwnFile() == SaveResult::Saved;
}
