/*
 * Hands the framework pointers to the program's five resource tables, which last because they are
 * function-local statics.
 */
#include "programresources.h"

void RegisterProgramResources() {
    ResourceTables tables;
    tables.strings = &ProgramStrings();
    tables.menus = &ProgramMenus();
    tables.accelerators = &ProgramAccelerators();
    tables.dialogs = &ProgramDialogs();
    tables.forms = &ProgramForms();
    RegisterResources(tables);
}
