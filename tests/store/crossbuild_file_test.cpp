// One file format on every build: a list of texts typed in every character of code page 932,
// in the characters where glibc's table and Windows' part, and in the forms Japanese input
// methods type for characters code page 932 holds under other code points, saved through the
// document's own save path. Every build must write the same bytes (the digest below is the
// Linux build's), and read a list another build wrote: QUONDA_LIST_FOR_OTHER_BUILD=<file>
// writes this build's list there, QUONDA_LIST_FROM_OTHER_BUILD=<file> reads one back.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "framework/codepage.h"
#include "store/quondadoc.h"
#include "support/file_bytes.h"
#include "support/task_table.h"

namespace {

QStringList Texts() {
    QStringList texts;
    // Every character of each row of two-byte code page 932, read from its own bytes; and the
    // single bytes.
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
        QString row;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const CString two{static_cast<char>(lead), static_cast<char>(trail)};
            const QString c = QStringFromAnsi(two);
            if (c.size() == 1 && c != QStringLiteral("\uFFFD")) row += c;
        }
        if (!row.isEmpty()) texts << row;
    }
    QString single;
    for (int b = 0x20; b < 0x100; ++b) {
        if (b == 0x7F || IsLeadByte(static_cast<unsigned char>(b))) continue;
        const QString c = QStringFromAnsi(CString(1, static_cast<char>(b)));
        if (c != QStringLiteral("\uFFFD")) single += c;
    }
    texts << single;
    // Where the two systems' tables part.
    texts << QStringLiteral("\u00A2\u00A3\u00A5\u00AC\u2014\u2016\u203E\u2212\u301C")
          << QStringLiteral("\u0080\uF8F0\uF8F1\uF8F2\uF8F3");
    // As input methods type them (JIS forms), beside the code points code page 932 reads back.
    texts << QStringLiteral("〜−‖—¢£¬¦ ～－∥―￠￡￢￤ 1〜3");
    return texts;
}

std::unique_ptr<CQuondaDoc> TableOfTexts() {
    auto doc = std::make_unique<CQuondaDoc>();
    int64_t time = 1735603200;
    for (const QString& text : Texts()) {
        AddTask(*doc, TaskOf(AnsiFromQString(text), TASK_OPEN, 0, 1, time, 0));
        time += 3600;
    }
    return doc;
}

TEST(CrossBuildFile, ATableOfTextsIsWrittenAsTheSameBytesOnEveryBuild) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("texts.qndlst"));
    auto doc = TableOfTexts();
    ASSERT_TRUE(doc->OnSaveDocument(path));
    const QByteArray bytes = FileBytes(path);
    const QString out = qEnvironmentVariable("QUONDA_LIST_FOR_OTHER_BUILD");
    if (!out.isEmpty()) {
        ASSERT_TRUE(QFile::copy(path, out));
    }
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(),
              QByteArray("5604e18db27b73802bface366dd2ef0370a52a8cef78d4c217d69ae08c0f3f4e"));
    // And it reads back as what was written.
    CQuondaDoc back;
    ASSERT_TRUE(back.OnOpenDocument(path));
    EXPECT_TRUE(SameTables(back, *doc));
}

TEST(CrossBuildFile, AListAnotherBuildWroteReadsAsThisBuildsOwn) {
    const QString in = qEnvironmentVariable("QUONDA_LIST_FROM_OTHER_BUILD");
    if (in.isEmpty()) GTEST_SKIP() << "no list of another build given";
    CQuondaDoc other;
    ASSERT_TRUE(other.OnOpenDocument(in));
    EXPECT_TRUE(SameTables(other, *TableOfTexts()));
}

}  // namespace
