#include "board/rowlistmodel.h"

#include <gtest/gtest.h>

#include <QFont>
#include <memory>

#include "store/quondadoc.h"
#include "support/scoped_hooks.h"
#include "support/scoped_timezone.h"
#include "support/task_table.h"

namespace {

constexpr int64_t kTokyo1231_1000 = 1735606800;  // 2024-12-31 10:00 in Tokyo
constexpr int64_t kHour = 3600;

// The lists show text and nothing else: a model that answered other roles with the text would
// give every row a check box, a tooltip, an icon or a colour of the text's making.
TEST(RowListModel, AnswersOnlyTheDisplayRoleForATaskNotOverdue) {
    ScopedTimeZone zone("Asia/Tokyo");
    ScopedHooks hooks;
    hooks.SetNow(kTokyo1231_1000 - kHour);
    auto doc = std::make_unique<CQuondaDoc>();
    AddTask(*doc, TaskOf("milk", TASK_OPEN, 0, 0, kTokyo1231_1000, 0));
    RowListModel model;
    model.SetRows(BuildListRows(*doc, FilterSettings{}).open);
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex row = model.index(0, 0);
    EXPECT_TRUE(model.data(row, Qt::DisplayRole).toString().endsWith(QStringLiteral("milk")));
    for (int role :
         {Qt::CheckStateRole, Qt::ToolTipRole, Qt::DecorationRole, Qt::EditRole, Qt::BackgroundRole,
          Qt::ForegroundRole, Qt::FontRole, Qt::StatusTipRole, Qt::WhatsThisRole, Qt::SizeHintRole,
          Qt::TextAlignmentRole, Qt::UserRole, Qt::AccessibleDescriptionRole}) {
        EXPECT_FALSE(model.data(row, role).isValid()) << "role " << role;
    }
    EXPECT_FALSE(model.flags(row) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::DisplayRole).isValid());
}

// An overdue row is bold and coloured, and described so, with the text of any other row; the
// clock decides, so a row turns overdue between two rebuilds.
TEST(RowListModel, MarksARowOverdueOnceItsTimeOrItsWholeDayHasPassed) {
    ScopedTimeZone zone("Asia/Tokyo");
    ScopedHooks hooks;
    hooks.SetNow(kTokyo1231_1000);
    struct Case {
        const char* name;
        Task task;
        bool overdue;
    };
    const Case cases[] = {
        {"TimePassed", TaskOf("a", TASK_OPEN, 0, 1, kTokyo1231_1000 - 60, 0), true},
        {"TimeReachedThisSecond", TaskOf("a", TASK_OPEN, 0, 1, kTokyo1231_1000, 0), true},
        {"TimeAhead", TaskOf("a", TASK_OPEN, 0, 1, kTokyo1231_1000 + 60, 0), false},
        // Shown by its date: the day is the user's to the end, even once its hour has passed.
        {"DateOnlyToday", TaskOf("a", TASK_OPEN, 0, 0, kTokyo1231_1000 - kHour, 0), false},
        {"DateOnlyYesterday", TaskOf("a", TASK_OPEN, 0, 0, kTokyo1231_1000 - 11 * kHour, 0), true},
        {"NoDueDate", TaskOf("a", TASK_OPEN, 0, 1, kTokyo1231_1000 - kHour, 0, false), false},
        {"Heading", TaskOf("-a", TASK_OPEN, 0, 1, kTokyo1231_1000 - kHour, 0), false},
    };
    for (const Case& c : cases) {
        auto doc = std::make_unique<CQuondaDoc>();
        AddTask(*doc, c.task);
        CQuondaDoc plain;
        Task notDue = c.task;
        notDue.ledger.due = false;
        AddTask(plain, notDue);
        RowListModel model;
        model.SetRows(BuildListRows(*doc, FilterSettings{}).open);
        RowListModel plainModel;
        plainModel.SetRows(BuildListRows(plain, FilterSettings{}).open);
        const QModelIndex row = model.index(0, 0);
        EXPECT_EQ(model.data(row, RowListModel::OverdueRole).toBool(), c.overdue) << c.name;
        EXPECT_EQ(model.data(row, Qt::FontRole).value<QFont>().bold(), c.overdue) << c.name;
        EXPECT_EQ(model.data(row, Qt::ForegroundRole).isValid(), c.overdue) << c.name;
        EXPECT_EQ(model.data(row, Qt::AccessibleDescriptionRole).toString(),
                  c.overdue ? QStringLiteral("期限切れ") : QString())
            << c.name;
        EXPECT_EQ(model.data(row, Qt::DisplayRole),
                  plainModel.data(plainModel.index(0, 0), Qt::DisplayRole))
            << c.name;
    }

    // Finished, a task is overdue no more, and its row in the did list never is.
    auto doc = std::make_unique<CQuondaDoc>();
    AddTask(*doc, TaskOf("a", TASK_DONE, 0, 1, kTokyo1231_1000 - kHour, kTokyo1231_1000));
    RowListModel done;
    done.SetRows(BuildListRows(*doc, FilterSettings{}).done);
    ASSERT_EQ(done.rowCount(), 1);
    EXPECT_FALSE(done.data(done.index(0, 0), RowListModel::OverdueRole).toBool());

    // An hour later the same row, not rebuilt, is overdue.
    auto later = std::make_unique<CQuondaDoc>();
    AddTask(*later, TaskOf("a", TASK_OPEN, 0, 1, kTokyo1231_1000 + 60, 0));
    RowListModel model;
    model.SetRows(BuildListRows(*later, FilterSettings{}).open);
    EXPECT_FALSE(model.data(model.index(0, 0), RowListModel::OverdueRole).toBool());
    hooks.SetNow(kTokyo1231_1000 + kHour);
    EXPECT_TRUE(model.data(model.index(0, 0), RowListModel::OverdueRole).toBool());
}

}  // namespace
