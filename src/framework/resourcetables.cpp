#include "framework/resourcetables.h"

#include "framework/stringtable.h"

namespace {

ResourceTables& Tables() {
    static ResourceTables tables;
    return tables;
}

}  // namespace

void RegisterResources(const ResourceTables& tables) {
    ResourceTables& current = Tables();
    if (tables.strings != nullptr) current.strings = tables.strings;
    if (tables.menus != nullptr) current.menus = tables.menus;
    if (tables.accelerators != nullptr) current.accelerators = tables.accelerators;
    if (tables.dialogs != nullptr) current.dialogs = tables.dialogs;
    if (tables.forms != nullptr) current.forms = tables.forms;
}

const ResourceTables& RegisteredResources() {
    return Tables();
}

QString LoadResourceString(int id) {
    const StringResource* entry = FindResource(RegisteredResources().strings, id);
    return entry != nullptr ? QString::fromUtf8(entry->text) : QString();
}
