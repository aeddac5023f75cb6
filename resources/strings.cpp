// The program's string table.
#include "programresources.h"
#include "resource.h"

const std::vector<StringResource>& ProgramStrings() {
    static const std::vector<StringResource> strings = {
        {IDP_OLE_INIT_FAILED,
         "OLE の初期化に失敗しました。OLE ライブラリのバージョンが正しいことを確認してください。"},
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
