// The framework's texts and the texts of the registered tables are read through Qt's translation,
// each under its context, so a loaded translation replaces them; without one they stay as written.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

#include "framework/dialog.h"
#include "framework/dialogtemplate.h"
#include "framework/fileexception.h"
#include "framework/frameworkids.h"
#include "framework/frameworkstrings.h"
#include "framework/menu.h"
#include "framework/resourcetables.h"
#include "framework/stringtable.h"
#include "support/context_translator.h"
#include "support/ui_helpers.h"

namespace {

// One id serves the string, the menu and the dialog, which are looked up in separate tables and so
// do not clash.
constexpr int kTable = 1;
constexpr int kField = 10;

// The vectors are static because the tables are handed over as pointers, and the texts are looked
// up by id after this function has returned.
void RegisterTables() {
    static const std::vector<StringResource> strings = {{kTable, "Greeting"}};
    static const std::vector<MenuTemplate> menus = {{kTable, {{"&File", {{ID_FILE_NEW, "&New"}}}}}};
    static const std::vector<DialogTemplate> dialogs = {
        {kTable,
         "Editor",
         100,
         40,
         "ＭＳ ゴシック",
         9,
         {
             {IDOK, ControlKind::DefPushButton, "OK", 5, 20, 30, 14, ControlStyle::TabStop},
             {kField, ControlKind::Edit, "", 5, 5, 90, 12, ControlStyle::TabStop, "Name"},
         }},
    };
    ResourceTables tables;
    tables.strings = &strings;
    tables.menus = &menus;
    tables.dialogs = &dialogs;
    RegisterResources(tables);
}

// What the user reads of each kind of text.
QStringList ShownTexts() {
    // The menu and the dialog are built anew on each call, so their texts come from whatever
    // translation is installed at that moment. The order of the list below has to match the
    // expected lists in the test.
    QMainWindow frame;
    CFrameMenu menu(frame, kTable);
    CDialog dialog(kTable);
    return QStringList{FrameworkText::Tr(FrameworkText::kUntitled),
                       FileErrorMessage(FileErrorCause::FileNotFound, QStringLiteral("a")),
                       LoadResourceString(kTable)} +
           MenuItems(frame) +
           QStringList{dialog.windowTitle(),
                       static_cast<QPushButton*>(dialog.GetDlgItem(IDOK))->text(),
                       dialog.GetDlgItem(kField)->accessibleName()};
}

TEST(Translation, EachTextIsReadUnderItsContextAndAsWrittenWithoutATranslation) {
    RegisterTables();
    // MenuItems puts a menu's title in brackets and a command's id before its text; 57600 is
    // ID_FILE_NEW. The edit field has no text of its own, so its "Name" is read as the accessible
    // name.
    const QStringList asWritten = {QStringLiteral("無題"),
                                   QStringLiteral("a が見つかりませんでした。"),
                                   "Greeting",
                                   "[&File]",
                                   "57600 &New",
                                   "Editor",
                                   "OK",
                                   "Name"};
    EXPECT_EQ(ShownTexts(), asWritten);

    QStringList translated;
    {
        // The translator marks each text with its context and works just within this scope, so the
        // last reading must give the written texts again.
        ScopedContextTranslator translator;
        translated = ShownTexts();
    }
    // The marks show which context was asked. The command id and the menu's outer brackets stay
    // outside them, as the helper adds those afterwards.
    EXPECT_EQ(translated, QStringList({QStringLiteral("[FrameworkText]無題"),
                                       QStringLiteral("[FrameworkText]a が見つかりませんでした。"),
                                       "[StringTable]Greeting", "[[Menu]&File]", "57600 [Menu]&New",
                                       "[Dialog]Editor", "[Dialog]OK", "[Dialog]Name"}));
    EXPECT_EQ(ShownTexts(), asWritten);
}

}  // namespace
