// The program's string table.
#include "programresources.h"
#include "resource.h"

const std::vector<StringResource>& ProgramStrings() {
    static const std::vector<StringResource> strings = {
        {IDP_OLE_INIT_FAILED,
         QT_TRANSLATE_NOOP("StringTable",
                           "OLE の初期化に失敗しました。OLE "
                           "ライブラリのバージョンが正しいことを確認してください。")},
        // The document strings and the title name files, types and the settings, so they stay
        // as they are in every language.
        {IDR_MAINFRAME,
         "Quonda\n\nQuonda\nQuonda Files (*.qndlst)\n.qndlst\nQuonda.Document\nQuonda.Document"},
        {AFX_IDS_APP_TITLE, "Quonda"},
    };
    return strings;
}

void RegisterProgramStrings() {
    ResourceTables tables;
    tables.strings = &ProgramStrings();
    RegisterResources(tables);
}
