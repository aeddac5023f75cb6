// The one rule by which two versions of a task are merged, field by field: the two writers of a
// list and the sync both go by it.
#include "store/taskmerge.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int64_t kT = 1735603200;

Task Version(const char* text, int mark, int64_t textAt, int64_t markAt) {
    Task t;
    t.text = text;
    t.time = CTime(kT);
    t.mark = mark;
    t.ledger.SetChangedAt(TaskField::Text, textAt);
    t.ledger.SetChangedAt(TaskField::Mark, markAt);
    return t;
}

struct RuleCase {
    const char* name;
    Task mine, theirs;
    bool mineText, theirsText, mineMark, theirsMark;  // changed since both agreed
    const char* text;                                 // the merged text and mark
    int mark;
    const char* loser;  // nullptr: no copy kept
    int64_t mineUnknownAt = kUnknownTime;
};

class MergeRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(MergeRule, OneSideTakesThatSideAndBothTheLaterChange) {
    const RuleCase& c = GetParam();
    FieldChanges changed;
    changed.mine[int(TaskField::Text)] = c.mineText;
    changed.theirs[int(TaskField::Text)] = c.theirsText;
    changed.mine[int(TaskField::Mark)] = c.mineMark;
    changed.theirs[int(TaskField::Mark)] = c.theirsMark;
    const TaskMerge m = MergeTaskVersions(c.mine, c.theirs, changed, c.mineUnknownAt);
    EXPECT_EQ(m.task.text, c.text);
    EXPECT_EQ(m.task.mark, c.mark);
    ASSERT_EQ(m.loser.has_value(), c.loser != nullptr);
    if (c.loser) {
        EXPECT_EQ(m.loser->text, c.loser);
    }
    // What stands as mine is news for the other side, what was taken news here.
    const unsigned text = FieldBit(TaskField::Text);
    EXPECT_EQ((m.tookTheirs & text) != 0, std::string(c.text) != c.mine.text);
    EXPECT_EQ((m.keptMine & text) != 0, c.mineText && std::string(c.text) == c.mine.text &&
                                            std::string(c.mine.text) != c.theirs.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeRule,
    ::testing::Values(
        RuleCase{"ChangedHereOnly", Version("mine", 0, kT + 5, kT), Version("base", 0, kT, kT),
                 true, false, false, false, "mine", 0, nullptr},
        RuleCase{"ChangedThereOnly", Version("base", 0, kT, kT), Version("theirs", 0, kT + 5, kT),
                 false, true, false, false, "theirs", 0, nullptr},
        RuleCase{"BothToTheSameValue", Version("same", 0, kT + 5, kT),
                 Version("same", 0, kT + 9, kT), true, true, false, false, "same", 0, nullptr},
        RuleCase{"BothTheirsLater", Version("mine", 0, kT + 5, kT),
                 Version("theirs", 0, kT + 9, kT), true, true, false, false, "theirs", 0, "mine"},
        RuleCase{"BothMineLater", Version("mine", 0, kT + 9, kT), Version("theirs", 0, kT + 5, kT),
                 true, true, false, false, "mine", 0, "theirs"},
        RuleCase{"BothAtTheSameMomentMine", Version("mine", 0, kT + 5, kT),
                 Version("theirs", 0, kT + 5, kT), true, true, false, false, "mine", 0, "theirs"},
        // A mark that lost is not worth a copy; the text changed on one side only still goes.
        RuleCase{"AMarkInConflictKeepsNoCopy", Version("mine", 1, kT + 5, kT + 5),
                 Version("base", 0, kT, kT + 9), true, false, true, true, "mine", 0, nullptr},
        // Mine not known to the ledger: the time given for it (the file's) decides.
        RuleCase{"MineUnknownTakesTheTimeGiven", Version("mine", 0, kUnknownTime, kT),
                 Version("theirs", 0, kT + 5, kT), true, true, false, false, "mine", 0, "theirs",
                 kT + 7}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
