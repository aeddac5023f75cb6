// The program's resource tables as the framework reads them: the program hands them over at
// start-up (a test main hands over its own), and the framework finds menus, accelerator tables,
// dialog and form templates and strings by number among them. The framework has none of its own,
// so it links and is tested without any program.
#pragma once

#include <QString>
#include <vector>

struct AcceleratorTableTemplate;
struct DialogTemplate;
struct MenuTemplate;

// The contexts under which a program marks the user-visible texts of its tables for Qt's
// translation tools (QT_TRANSLATE_NOOP with the same literal). Every text of a table is read
// through QCoreApplication::translate with its table's context, so an installed translation
// replaces it; a text with no translation is shown as written.
inline constexpr char kStringTableContext[] = "StringTable";
inline constexpr char kMenuContext[] = "Menu";
inline constexpr char kDialogContext[] = "Dialog";  // dialog and form templates
// text of a table of context, translated; null stays null.
QString TranslatedResourceText(const char* context, const char* text);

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
