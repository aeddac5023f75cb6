// The program's string table.
#include "framework/stringtable.h"
#include "resource.h"

QString LoadResourceString(int id) {
    switch (id) {
        case IDP_OLE_INIT_FAILED:
            return QStringLiteral(
                "OLE の初期化に失敗しました。OLE "
                "ライブラリのバージョンが正しいことを確認してください。");
        case IDR_MAINFRAME:
            return QStringLiteral(
                "Quonda\n\nQuonda\nQuonda Files "
                "(*.qndlst)\n.qndlst\nQuonda.Document\nQuonda.Document");
        case AFX_IDS_APP_TITLE:
            return QStringLiteral("Quonda");
        default:
            return QString();
    }
}
