#include "board/rowlistmodel.h"

#include <gtest/gtest.h>

#include <memory>

#include "store/quondadoc.h"
#include "support/task_table.h"

namespace {

// The lists show text and nothing else: a model that answered other roles with the text would
// give every row a check box, a tooltip, an icon or a colour of the text's making.
TEST(RowListModel, AnswersOnlyTheDisplayRole) {
    auto doc = std::make_unique<CQuondaDoc>();
    AddTask(*doc, {"milk", TASK_OPEN, 0, 0, 1735606800, 0});
    RowListModel model;
    model.SetRows(BuildListRows(*doc, FilterSettings{}).open);
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex row = model.index(0, 0);
    EXPECT_TRUE(model.data(row, Qt::DisplayRole).toString().endsWith(QStringLiteral("milk")));
    for (int role : {Qt::CheckStateRole, Qt::ToolTipRole, Qt::DecorationRole, Qt::EditRole,
                     Qt::BackgroundRole, Qt::ForegroundRole, Qt::FontRole, Qt::StatusTipRole,
                     Qt::WhatsThisRole, Qt::SizeHintRole, Qt::TextAlignmentRole, Qt::UserRole}) {
        EXPECT_FALSE(model.data(row, role).isValid()) << "role " << role;
    }
    EXPECT_FALSE(model.flags(row) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::DisplayRole).isValid());
}

}  // namespace
