// Texts the ledger keeps whole, through the board's window-free parts: the rows of the two lists
// and of the excluded list, the editor's reading of what was typed, the undo of an edit and the
// program's own clipboard type.
#include "store/wholetext.h"

#include <gtest/gtest.h>

#include <memory>

#include "store/quondadoc.h"
#include "support/qt_printers.h"
#include "support/scoped_timezone.h"
#include "support/task_table.h"
#include "support/whole_texts.h"
#include "tasks/boardcommands.h"
#include "tasks/excludedrows.h"
#include "tasks/itemtext.h"
#include "tasks/listbuilder.h"
#include "tasks/rowprefix.h"
#include "tasks/taskclipboard.h"

namespace {

constexpr int64_t kMade = 1735603200;  // 2024-12-31 09:00 JST

TEST(WholeText, EveryListShowsTheTextWholeAfterTheRowsHead) {
    ScopedTimeZone tz{"Asia/Tokyo"};
    for (const QString& text : WholeTexts()) {
        SCOPED_TRACE(text.toStdString());
        auto doc = std::make_unique<CQuondaDoc>();
        for (int state : {TASK_OPEN, TASK_DONE, TASK_EXCLUDED})
            SetWholeText(*doc, AddTask(*doc, TaskOf("", state, 1, 1, kMade, kMade)), text);
        const ListRows rows = BuildListRows(*doc, {});
        ASSERT_EQ(rows.open.Size(), 1u);
        ASSERT_EQ(rows.done.Size(), 1u);
        EXPECT_EQ(rows.open.Shown(0), QStringLiteral("\u260524/12/31  9: 0") + text);
        EXPECT_EQ(rows.done.Shown(0), QStringLiteral("24/12/31 ") + text);
        const std::vector<CString> excluded = BuildExcludedRows(*doc);
        ASSERT_EQ(excluded.size(), 1u);
        EXPECT_EQ(ShownRow(*doc, 2, excluded[0]), QStringLiteral("24/12/31  9: 0") + text);

        // Once the text is another (another program wrote it), the code page's form shows.
        doc->m_text[0] = "edited";
        EXPECT_EQ(BuildListRows(*doc, {}).open.Shown(0),
                  QStringLiteral("\u260524/12/31  9: 0edited"));
    }
}

// What the editor accepts: the characters outside the code page the task already held, in any
// edit of it, and no new one.
TEST(WholeText, TheEditorAcceptsTheCharactersTheTaskHeldAndNoNewOnes) {
    const QString coffee = WholeTexts()[0];
    const struct {
        const char* name;
        QString typed;
        QString held;
        bool accepted;
        QString kept;  // the whole text kept beside the code page's form
    } cases[] = {
        {"held text unchanged", coffee, coffee, true, coffee},
        {"held text edited", coffee + QStringLiteral(" 2kg"), coffee, true, coffee + " 2kg"},
        {"held character typed twice", QStringLiteral("\u2615\u2615"), coffee, true,
         "\u2615\u2615"},
        {"edited into code page text", QStringLiteral("\u8c46"), coffee, true, QString()},
        {"a new emoji beside the held one", coffee + QStringLiteral("\U0001F600"), coffee, false,
         QString()},
        {"an emoji in a task without one", QStringLiteral("\U0001F600"), QString(), false,
         QString()},
        {"plain text", QStringLiteral("milk"), QString(), true, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ItemTextReading reading = ReadItemText(c.typed, c.held);
        ASSERT_EQ(reading.text.has_value(), c.accepted) << reading.refusal.toStdString();
        if (!c.accepted) {
            EXPECT_TRUE(reading.refusal.contains(QStringLiteral("U+1F600")));
            continue;
        }
        EXPECT_EQ(*reading.text, AnsiFromQString(c.typed));
        EXPECT_EQ(reading.wholeText, c.kept);
        EXPECT_EQ(ShownText(*reading.text, reading.wholeText), c.typed);
    }
}

TEST(WholeText, UndoAndRedoOfAnEditAndAMoveKeepTheTextWhole) {
    auto doc = TableOf({"a", "b"});
    SetWholeText(*doc, 1, WholeTexts()[1]);
    Task values;
    TableStep edit = BeginEditItemStep(*doc, 1, CTime(kMade), values);
    EXPECT_EQ(values.wholeText, WholeTexts()[1]);
    const ItemTextReading typed = ReadItemText(values.wholeText + "!", values.wholeText);
    values.text = *typed.text;
    values.wholeText = typed.wholeText;
    EndEditItemStep(*doc, edit, values);
    EXPECT_EQ(doc->ShownText(1), WholeTexts()[1] + "!");
    edit.PutBack(*doc);
    EXPECT_EQ(doc->ShownText(1), WholeTexts()[1]);
    edit.MakeAgain(*doc);
    EXPECT_EQ(doc->ShownText(1), WholeTexts()[1] + "!");

    const TableStep move = MoveTaskStep(*doc, 1, 0);
    EXPECT_EQ(doc->ShownText(0), WholeTexts()[1] + "!");
    EXPECT_EQ(doc->ShownText(1), QStringLiteral("a"));
    move.PutBack(*doc);
    EXPECT_EQ(doc->ShownText(1), WholeTexts()[1] + "!");
}

TEST(WholeText, CopiedTasksPasteWhole) {
    auto doc = TableOf({"a", "b"});
    SetWholeText(*doc, 0, WholeTexts()[3]);
    const std::optional<std::vector<Task>> back =
        TasksFromClipboard(TasksToClipboard({doc->GetTask(0), doc->GetTask(1)}));
    ASSERT_TRUE(back);
    PasteTasksStep(*doc, *back);
    ASSERT_EQ(doc->m_count, 4);
    EXPECT_EQ(doc->ShownText(2), WholeTexts()[3]);
    EXPECT_EQ(doc->ShownText(3), QStringLiteral("b"));
    // Tasks the code page holds are copied as an earlier version copies them.
    EXPECT_EQ(TasksToClipboard({doc->GetTask(1)}).size(), TasksToClipboard({Task{"b"}}).size());
}

}  // namespace
