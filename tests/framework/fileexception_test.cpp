/*
 * Checks how an errno value and the path it arose on become a FileErrorCause, and how a cause and
 * a path become a Japanese message. The causes are run from a table against a real temporary
 * folder, because whether the folder exists changes the result for ENOENT. The messages are
 * compared as whole strings, so a change of wording fails here too.
 */
#include "framework/fileexception.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>

namespace {

TEST(FileErrorCause, OperatingSystemErrorsMapOntoCauses) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is never made but its folder exists, which is what lets ENOENT come out as
    // FileNotFound in the table. Below the absent folder "no" the same error gives BadPath.
    const QString inFolder = dir.filePath(QStringLiteral("a.qndlst"));
    const struct {
        int error;
        FileErrorCause cause;
    } cases[] = {
        {ENOENT, FileErrorCause::FileNotFound},     {ENOTDIR, FileErrorCause::BadPath},
        {ENAMETOOLONG, FileErrorCause::BadPath},    {EMFILE, FileErrorCause::TooManyOpenFiles},
        {ENFILE, FileErrorCause::TooManyOpenFiles}, {EACCES, FileErrorCause::AccessDenied},
        {EPERM, FileErrorCause::AccessDenied},      {EROFS, FileErrorCause::AccessDenied},
        {EISDIR, FileErrorCause::AccessDenied},     {EBUSY, FileErrorCause::SharingViolation},
        {EDEADLK, FileErrorCause::LockViolation},   {ENOSPC, FileErrorCause::DiskFull},
#ifdef EDQUOT  // not every C library has quotas
        {EDQUOT, FileErrorCause::DiskFull},
#endif
        {EIO, FileErrorCause::HardIO},
        {EBADF, FileErrorCause::InvalidFile},       {ESPIPE, FileErrorCause::BadSeek},
        {ECONNRESET, FileErrorCause::Unspecified},
    };
    for (const auto& c : cases) {
        // Every row fails on this one line, so the error number is streamed to tell which row it
        // was.
        EXPECT_EQ(FileErrorCauseFromErrno(c.error, inFolder), c.cause) << c.error;
    }
    // A missing folder is a bad path, not a missing file.
    EXPECT_EQ(FileErrorCauseFromErrno(ENOENT, dir.filePath(QStringLiteral("no/a.qndlst"))),
              FileErrorCause::BadPath);
}

// The path as the system writes it (backslashes on Windows).
TEST(FileErrorMessage, PutsThePathInPlaceOfTheMarker) {
    const QString path = QDir::toNativeSeparators(QStringLiteral("/d/a.qndlst"));
    EXPECT_EQ(FileErrorMessage(FileErrorCause::FileNotFound, QStringLiteral("/d/a.qndlst")),
              path + QStringLiteral(" が見つかりませんでした。"));
    // Here the path falls in the middle of the sentence, so text must survive on both sides of it.
    EXPECT_EQ(FileErrorMessage(FileErrorCause::TooManyOpenFiles, QStringLiteral("/d/a.qndlst")),
              QStringLiteral("開いているファイルが多すぎるため、") + path +
                  QStringLiteral(" を開けませんでした。"));
    // A path that itself holds a marker is shown as it is.
    EXPECT_EQ(FileErrorMessage(FileErrorCause::Unspecified, QStringLiteral("/%1/%2")),
              QDir::toNativeSeparators(QStringLiteral("/%1/%2")) +
                  QStringLiteral(" へのアクセス中に不明なエラーが発生しました。"));
}

}  // namespace
