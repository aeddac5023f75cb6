#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "framework/filelock.h"

namespace {

// A writer killed while it holds the lock (kill -9, no chance to let go) blocks no one: the
// system drops the lock with the process. flock(1) takes the same kind of lock as the program,
// and with --no-fork it is itself the process that holds it.
TEST(FileLock, OfAKilledHolderIsFreeAtOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.lock"));
    QProcess holder;
    holder.start(QStringLiteral("flock"), {QStringLiteral("-x"), QStringLiteral("--no-fork"), path,
                                           QStringLiteral("sleep"), QStringLiteral("60")});
    ASSERT_TRUE(holder.waitForStarted());
    bool taken = true;
    for (int i = 0; i < 500 && taken; ++i) {
        taken = FileLock(path, 0).Held();
        if (taken) QThread::msleep(10);
    }
    ASSERT_FALSE(taken) << "flock never took the lock";

    holder.kill();
    ASSERT_TRUE(holder.waitForFinished());
    EXPECT_TRUE(FileLock(path, 2000).Held());
}

}  // namespace
