/*
 * Holds one process-wide set of table pointers that registration fills and the lookups read. A
 * string lookup finds its entry by number and translates the text on every call, so a translator
 * installed later shows from the next lookup on.
 */
#include "framework/resourcetables.h"

#include <QCoreApplication>

#include "framework/stringtable.h"

namespace {

ResourceTables& Tables() {
    // Constructed on first use, so registration works whatever the order in which static objects
    // elsewhere are initialised.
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

QString TranslatedResourceText(const char* context, const char* text) {
    return text != nullptr ? QCoreApplication::translate(context, text) : QString();
}

QString LoadResourceString(int id) {
    const StringResource* entry = FindResource(RegisteredResources().strings, id);
    return entry != nullptr ? TranslatedResourceText(kStringTableContext, entry->text) : QString();
}
