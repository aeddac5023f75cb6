// The order step of the merge, with tables: what the server orders by a value of its own making
// (no manual order property) is taken in that order and never rewritten for it.
#include "sync/mergeorder.h"

#include <gtest/gtest.h>

#include "store/task.h"

namespace {

constexpr int64_t kT0 = 1735603200;

// Items of another client with no order of their own: they all read as made when they arrived.
MergeInput ArrivedTogether(int count) {
    MergeInput in;
    in.now = CTime(kT0);
    in.localWritten = CTime(kT0);
    in.newUid = [] { return QByteArray("new"); };
    for (int i = count; i-- > 0;) {
        RemoteItem r;
        r.href = "/c/" + QString::number(i) + ".ics";
        r.uid = QByteArray::number(i);
        r.etag = "\"1\"";
        r.task.text = "task " + std::to_string(i);
        r.task.time = CTime(kT0);
        r.timeDerived = true;
        r.sortOrder = 5;
        r.sortOrderGiven = false;
        in.remote.push_back(r);
    }
    return in;
}

TEST(MergeOrder, EqualValuesOfTheServersMakingStayAsTheyAreSyncAfterSync) {
    MergeInput in = ArrivedTogether(12);
    const MergeResult first = MergeSync(in);
    EXPECT_TRUE(first.writes.empty());
    ASSERT_EQ(first.table.size(), 12u);
    // In the order of their names, one sync after another.
    EXPECT_EQ(first.table[0].text, "task 0");
    EXPECT_EQ(first.table[2].text, "task 10");
    in.base = first.items;
    in.local = first.table;
    const MergeResult second = MergeSync(in);
    EXPECT_TRUE(second.writes.empty());
    EXPECT_FALSE(second.tableChanged);

    // One fetched again reads as made later: still no move, and nothing to send.
    in.base = second.items;
    in.local = second.table;
    for (RemoteItem& r : in.remote)
        if (r.uid == "3") r.sortOrder = 99, r.etag = "\"2\"";
    const MergeResult third = MergeSync(in);
    EXPECT_TRUE(third.writes.empty());
    EXPECT_FALSE(third.tableChanged);
}

}  // namespace
