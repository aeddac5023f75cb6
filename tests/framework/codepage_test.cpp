#include "framework/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/qt_printers.h"

namespace {

TEST(CodePage, ConvertsJapaneseBothWays) {
    const QString text = QStringLiteral("ア★ー－ａｂｃ abc\\~");
    const CString bytes = AnsiFromQString(text);
    EXPECT_EQ(bytes, CString("\x83\x41\x81\x9A\x81\x5B\x81\x7C\x82\x81\x82\x82\x82\x83 abc\\~"));
    EXPECT_EQ(QStringFromAnsi(bytes), text);
}

TEST(CodePage, UnrepresentableCharactersBecomeQuestionMarks) {
    // An emoji (a surrogate pair), a Hangul syllable and a lone surrogate.
    const char16_t units[] = {u'a', 0xD83D, 0xDE00, u'b', 0xAC00, u'c', 0xDC00, u'd'};
    EXPECT_EQ(AnsiFromUtf16(units, 8), CString("a?b?c?d"));
}

TEST(CodePage, SurrogatePairsStayWholeWhereverTheyFall) {
    // Long texts are converted a few dozen characters at a time: a pair must never be cut.
    for (size_t before = 0; before < 300; ++before) {
        std::u16string units(before, u'a');
        units += u"\U0001F600b";
        EXPECT_EQ(AnsiFromUtf16(units.data(), units.size()), CString(before, 'a') + "?b") << before;
    }
}

TEST(CodePage, InvalidBytesShowAsReplacementCharacters) {
    // A lead byte cut off by the end of the text.
    EXPECT_EQ(QStringFromAnsi(CString("ab\x83")), QStringLiteral("ab\uFFFD"));
    // An invalid byte stands for itself alone: the next one is read on its own.
    EXPECT_EQ(QStringFromAnsi(CString("a\xFF"
                                      "b")),
              QStringLiteral("a\uFFFDb"));
    EXPECT_EQ(QStringFromAnsi(CString("\xA0\x83\x41")), QStringLiteral("\uFFFDア"));
    EXPECT_EQ(QStringFromAnsi(CString("")), QString());
    EXPECT_EQ(QStringFromAnsi(CString("a\0b", 3)), QString::fromUtf16(u"a\0b", 3));
}

// The direct road to UTF-8 gives what the road through UTF-16 gives, wherever the characters
// beyond ASCII start and end: trail bytes in the ASCII range, half-width kana, invalid bytes, a
// lead byte cut off by the end, long runs.
TEST(CodePage, Utf8IsTheSameTextAsTheUtf16Conversion) {
    QString longRun;
    for (int i = 0; i < 1500; ++i) longRun += QStringLiteral("牛乳");
    const std::vector<CString> texts = {
        "",
        "plain ascii",
        AnsiFromQString(QStringLiteral("表ソ能 \\ ~ ﾊﾝｶｸ①㈱纊髙 end")),
        CString("a\0b\x83", 4),
        "x\xFFy\xA0\x83\x41\x81\x0A",
        "\x81",
        "\x95\x5C\x5C",
        CString("\xFA\x40\xFB\xFC\xF0\x40\x80\xFD"),
        AnsiFromQString(longRun) + "\x83",
    };
    for (const CString& text : texts) {
        const QByteArray expected = QStringFromAnsi(text).toUtf8();
        EXPECT_EQ(Utf8FromAnsi(text), std::string(expected.constData(), expected.size()))
            << QByteArray::fromStdString(text).toHex().toStdString();
    }
}

TEST(CodePage, LongTextsConvertWhole) {
    QString text;
    for (int i = 0; i < 3000; ++i) text += QStringLiteral("牛乳x");
    const CString bytes = AnsiFromQString(text);
    EXPECT_EQ(bytes.size(), 3000u * 5);
    EXPECT_EQ(QStringFromAnsi(bytes), text);
}

TEST(Format, PrintfIntoCString) {
    EXPECT_EQ(FormatString("%4d/%2d/%2d", 2024, 1, 5), "2024/ 1/ 5");
    const CString longText(1000, 'x');
    EXPECT_EQ(FormatString("<%s>", longText.c_str()), "<" + longText + ">");
}

TEST(Format, TwoDigitsMatchesPrintf) {
    for (int v : {0, 5, 9, 10, 42, 99, -1, -9, -10, 100, 2024, -12345}) {
        CString out;
        AppendTwoDigits(out, v);
        EXPECT_EQ(out, FormatString("%2d", v)) << v;
    }
}

}  // namespace
