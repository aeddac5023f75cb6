// Which sentence tells the user of a task the server would not give or take.
#include <gtest/gtest.h>

#include <QUrl>

#include "sync/daverrortext.h"
#include "sync/syncengine.h"

namespace {

const RefusedTaskTexts kTexts{QStringLiteral("given:%1:%2:%3"), QStringLiteral("taken:%1:%2:%3"),
                              QStringLiteral("left:%1:%2")};
const QUrl kCollection(QStringLiteral("https://user@dav.example:8443/home/list/"));

struct Case {
    const char* name;
    RefusedTask task;
    const char* told;
};

TEST(RefusedTaskText, EachKindOfRefusalIsToldByItsOwnSentence) {
    const Case cases[] = {
        {"ItsVersionThereNotGiven", {QStringLiteral("a.ics"), QStringLiteral("牛乳"), false, 403},
         "given:https://dav.example:8443:牛乳:403"},
        {"ItsChangeHereNotTaken", {QStringLiteral("a.ics"), QStringLiteral("牛乳"), true, 413},
         "taken:https://dav.example:8443:牛乳:413"},
        // No status: the server never saw it; the task was set back, not to be sent again.
        {"SetBackToTheServersVersion", {QStringLiteral("a.ics"), QStringLiteral("牛乳"), true, 0},
         "left:https://dav.example:8443:牛乳"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RefusedTaskText(c.task, kCollection, kTexts), QString::fromUtf8(c.told));
    }
}

}  // namespace
