// The one road of every change: a list that another program wrote between quonda-cli's read and
// its write is not written over.
#include "cli/listfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "cli/report.h"
#include "framework/filestamp.h"
#include "framework/frameworkstrings.h"
#include "store/quondadoc.h"
#include "support/file_bytes.h"
#include "support/scoped_hooks.h"
#include "support/task_table.h"
#include "tasks/boardcommands.h"

namespace {

QByteArray OneTaskFile(const char* text) {
    CQuondaDoc doc;
    AddTask(doc, {text, TASK_OPEN, 0, 0, 1704413220, 0});
    return TableToBytes(doc);
}

TEST(ChangeList, LeavesAListThatChangedSinceItWasReadAsTheOtherWriterLeftIt) {
    const QByteArray theirs = OneTaskFile("theirs");
    struct Case {
        const char* name;
        bool fileAtStart;
    };
    for (const Case& c : {Case{"rewritten", true}, Case{"created where there was none", false}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("list.qndlst"));
        if (c.fileAtStart) WriteFileBytes(path, OneTaskFile("mine"));
        ScopedHooks hooks;
        const int status = ChangeList(path, true, [&](CQuondaDoc& doc) {
            WriteFileBytes(path, theirs);
            AddItem(doc, ProposedTask(CTime(1735606800)));
            return ChangeResult::Changed;
        });
        EXPECT_EQ(status, kExitRefused);
        EXPECT_EQ(FileBytes(path), theirs);
        EXPECT_EQ(hooks.messages(),
                  QStringList{QString::fromUtf8(FrameworkText::kChangedOutside).arg(path)});
    }
}

TEST(ChangeList, WritesNothingWhenNothingChanged) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("list.qndlst"));
    WriteFileBytes(path, OneTaskFile("mine"));
    const FileStamp before = StampOfPath(path);
    ScopedHooks hooks;
    for (const ChangeResult result : {ChangeResult::Unchanged, ChangeResult::Refused}) {
        ChangeList(path, false, [&](CQuondaDoc&) { return result; });
        EXPECT_EQ(StampOfPath(path), before);
    }
    EXPECT_TRUE(hooks.messages().isEmpty());
}

}  // namespace
