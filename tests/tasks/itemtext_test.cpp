#include "tasks/itemtext.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "framework/codepage.h"
#include "support/qt_printers.h"

namespace {

// Characters that Japanese input methods type where code page 932 holds the same character
// under another code point, and the bytes both programs store for them.
struct VariantCase {
    const char* name;
    char16_t typed;
    char16_t held;  // what code page 932 gives back for the bytes
    CString bytes;
};

class TypedVariant : public ::testing::TestWithParam<VariantCase> {};

TEST_P(TypedVariant, IsStoredAsTheCodePageBytesOfTheSameCharacter) {
    const VariantCase& c = GetParam();
    const QString typed = QStringLiteral("a%1b").arg(QChar(c.typed));
    const ItemTextReading reading = ReadItemText(typed);
    ASSERT_TRUE(reading.text) << reading.refusal.toStdString();
    EXPECT_EQ(*reading.text, "a" + c.bytes + "b");
    // The code page's own form of the character goes to the same bytes.
    EXPECT_EQ(AnsiFromQString(QString(QChar(c.held))), c.bytes);
    EXPECT_EQ(QStringFromAnsi(c.bytes), QString(QChar(c.held)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypedVariant,
    ::testing::Values(VariantCase{"WaveDash", u'\u301C', u'\uFF5E', "\x81\x60"},
                      VariantCase{"DoubleVerticalLine", u'\u2016', u'\u2225', "\x81\x61"},
                      VariantCase{"MinusSign", u'\u2212', u'\uFF0D', "\x81\x7C"},
                      VariantCase{"CentSign", u'\u00A2', u'\uFFE0', "\x81\x91"},
                      VariantCase{"PoundSign", u'\u00A3', u'\uFFE1', "\x81\x92"},
                      VariantCase{"NotSign", u'\u00AC', u'\uFFE2', "\x81\xCA"},
                      VariantCase{"EmDash", u'\u2014', u'\u2015', "\x81\x5C"},
                      VariantCase{"BrokenBar", u'\u00A6', u'\uFFE4', "\xFA\x55"}),
    [](const auto& info) { return std::string(info.param.name); });

// Texts with characters code page 932 cannot hold, and the characters named for each.
struct OutsideCase {
    const char* name;
    const char* typed;  // UTF-8
    QStringList outside;
};

class OutsideCodePage : public ::testing::TestWithParam<OutsideCase> {};

TEST_P(OutsideCodePage, IsRefusedNamingEachCharacterOnce) {
    const OutsideCase& c = GetParam();
    const QString typed = QString::fromUtf8(c.typed);
    EXPECT_EQ(CharactersOutsideCodePage(typed), c.outside);
    const ItemTextReading reading = ReadItemText(typed);
    EXPECT_FALSE(reading.text) << "stored as " << *reading.text;
    EXPECT_TRUE(reading.refusal.startsWith(QStringLiteral("次の文字は Shift_JIS")))
        << reading.refusal.toStdString();
    for (const QString& character : c.outside) {
        EXPECT_TRUE(reading.refusal.contains(QStringLiteral("「%1」").arg(character)))
            << reading.refusal.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutsideCodePage,
    ::testing::Values(
        // An emoji is a surrogate pair: named whole, not as two halves or two "?".
        OutsideCase{"Emoji", "牛乳😀を買う", {"😀"}},
        OutsideCase{"RepeatedEmojiNamedOnce", "😀a😀", {"😀"}},
        OutsideCase{"InOrderOfAppearance", "한국 😀 한", {"한", "국", "😀"}},
        // The conversion maps these one way only: they would come back as a backslash and a
        // tilde.
        OutsideCase{"YenSign", "¥100", {"¥"}}, OutsideCase{"Overline", "a‾b", {"‾"}},
        OutsideCase{"VariationSelector", "❤️", {"❤", "\xEF\xB8\x8F"}},
        OutsideCase{"AccentedLatin", "café", {"é"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ItemText, RefusalNamesTheCodePointOfWhatShowsAsNothing) {
    const ItemTextReading reading = ReadItemText(QString::fromUtf8("a\xE2\x80\x8B"));  // U+200B
    EXPECT_FALSE(reading.text);
    EXPECT_TRUE(reading.refusal.endsWith(QString::fromUtf8("「\xE2\x80\x8B」(U+200B)")))
        << reading.refusal.toStdString();
    // A code point past the first plane keeps all its digits, in capitals.
    EXPECT_TRUE(ReadItemText(QStringLiteral("😀")).refusal.contains("(U+1F600)"));
}

TEST(ItemText, EmptyIsRefusedWhileBlanksAndCodePageTextAreKept) {
    const ItemTextReading empty = ReadItemText(QString());
    EXPECT_FALSE(empty.text);
    EXPECT_EQ(empty.refusal, QStringLiteral("内容が空です。タスクの内容を入力してください。"));
    // A blank text still shows as a row, so it is no lost task.
    EXPECT_EQ(ReadItemText(QStringLiteral(" ")).text, CString(" "));
    const ItemTextReading kept = ReadItemText(QStringLiteral("買い物 ～ ￥100 ①"));
    ASSERT_TRUE(kept.text);
    EXPECT_EQ(*kept.text,
              "\x94\x83\x82\xA2\x95\xA8 \x81\x60 \x81\x8F"
              "100 \x87\x40");
    EXPECT_TRUE(kept.refusal.isEmpty());
}

}  // namespace
