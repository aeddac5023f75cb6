/*
 * Takes one lock file through several FileLock objects and times the attempts. A lock in use is
 * waited for up to the given milliseconds, while one whose file cannot be made fails without using
 * up its wait.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "framework/filelock.h"

namespace {

// Two holders in one process conflict as two processes do: each lock opens the file anew.
TEST(FileLock, IsOneHoldersAtATimeAndFreeOnceItGoes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.lock"));
    auto first = std::make_unique<FileLock>(path, 0);
    ASSERT_TRUE(first->Held());

    QElapsedTimer waited;
    waited.start();
    const FileLock second(path, 150);
    EXPECT_FALSE(second.Held());
    EXPECT_GE(waited.elapsed(), 150);

    first.reset();
    // With a wait of 0 this succeeds only if the reset has already released the lock.
    const FileLock third(path, 0);
    EXPECT_TRUE(third.Held());
}

TEST(FileLock, ThatCannotBeMadeIsNotHeldAndDoesNotWait) {
    QTemporaryDir dir;
    QElapsedTimer waited;
    waited.start();
    const FileLock lock(dir.filePath(QStringLiteral("no such folder/list.lock")), 5000);
    EXPECT_FALSE(lock.Held());
    EXPECT_LT(waited.elapsed(), 1000);
}

}  // namespace
