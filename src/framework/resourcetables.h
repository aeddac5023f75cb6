// The program's resource tables as the framework reads them: the program hands them over at
// start-up (a test main hands over its own), and the framework finds menus, accelerator tables,
// dialog and form templates and strings by number among them. The framework has none of its own,
// so it links and is tested without any program.
#pragma once

#include <vector>

struct AcceleratorTableTemplate;
struct DialogTemplate;
struct MenuTemplate;

struct StringResource {
    int id;
    const char* text;  // UTF-8
};

// Each table must outlive its use; a null table is left as it was registered before.
struct ResourceTables {
    const std::vector<StringResource>* strings = nullptr;
    const std::vector<MenuTemplate>* menus = nullptr;
    const std::vector<AcceleratorTableTemplate>* accelerators = nullptr;
    const std::vector<DialogTemplate>* dialogs = nullptr;
    const std::vector<DialogTemplate>* forms = nullptr;
};

void RegisterResources(const ResourceTables& tables);
const ResourceTables& RegisteredResources();

// The entry numbered id of a registered table; null when there is none.
template <class Entry>
const Entry* FindResource(const std::vector<Entry>* table, int id) {
    if (table == nullptr) return nullptr;
    for (const Entry& entry : *table) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}
