/*
 * Checks the byte format that CArchive reads and writes, for numbers, length-prefixed texts and
 * times, against bytes spelled out in hex. ReadText and WriteText run one text through an archive
 * in memory; parameterized tests cover the seams of the length prefix, the two time forms and the
 * refusals. Two tests go through a file as well, with data placed so that fields straddle the
 * archive's buffer. The format carries no type tags for numbers, so a reader must ask for the same
 * types in the same order as the writer.
 */
#include "framework/archive.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <set>
#include <string>

#include "framework/fileexception.h"
#include "support/taskfile_fixtures.h"

namespace {

using Cause = CArchiveException::Cause;

// Bytes left after the text go unnoticed here, so tests that care where a field ends use an
// archive of their own. A CArchiveException passes through to the caller, as TextRefusal needs.
CString ReadText(const QByteArray& bytes) {
    CArchive ar(bytes);
    CString text;
    ar >> text;
    return text;
}

QByteArray WriteText(const CString& text) {
    QByteArray bytes;
    CArchive ar(&bytes);
    ar << text;
    return bytes;
}

TEST(Archive, NumbersAreLittleEndianAndKeepTheirSign) {
    QByteArray bytes;
    {
        CArchive ar(&bytes);
        // The braces fix the width of each value, and the width decides the bytes: 1 + 2 + 4 + 4 +
        // 8 + 8 = 27 in all. The negative values show that the sign survives as two's complement,
        // -2 being FE FF FF FF.
        ar << uint8_t{0xAB} << uint16_t{0x1234} << int32_t{-2} << uint32_t{0x89ABCDEF}
           << int64_t{-3} << uint64_t{0x0102030405060708};
    }
    EXPECT_EQ(bytes, Hex("AB 3412 FEFFFFFF EFCDAB89 FDFFFFFFFFFFFFFF 0807060504030201"));

    CArchive ar(bytes);
    uint8_t u8;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    int64_t i64;
    uint64_t u64;
    ar >> u8 >> u16 >> i32 >> u32 >> i64 >> u64;
    EXPECT_EQ(u8, 0xAB);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(u32, 0x89ABCDEFu);
    EXPECT_EQ(i64, -3);
    EXPECT_EQ(u64, 0x0102030405060708u);
    EXPECT_TRUE(ar.IsAtEnd());
}

struct PrefixCase {
    size_t length;
    const char* prefix;
};
// GoogleTest finds this by argument type and uses it to describe the parameter; without it the
// struct is printed as raw bytes, pointer included.
void PrintTo(const PrefixCase& c, std::ostream* os) {
    *os << c.length << " bytes";
}

class TextPrefix : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(TextPrefix, TakesTheFirstFormThatFitsAndReadsBack) {
    const PrefixCase& c = GetParam();
    const CString text(c.length, 'x');
    const QByteArray bytes = WriteText(text);
    const QByteArray prefix = Hex(c.prefix);
    ASSERT_EQ(bytes.size(), prefix.size() + static_cast<qsizetype>(c.length));
    EXPECT_EQ(bytes.left(prefix.size()), prefix);
    EXPECT_EQ(ReadText(bytes), text);
}

// One byte holds lengths up to 254, as FF announces a 16-bit length. That one stops at 65533,
// because FFFE marks a 16-bit text and FFFF announces a 32-bit length; 65534 is therefore the
// first to need the longest form here.
INSTANTIATE_TEST_SUITE_P(Seams, TextPrefix,
                         ::testing::Values(PrefixCase{0, "00"}, PrefixCase{254, "FE"},
                                           PrefixCase{255, "FF FF00"}, PrefixCase{65533, "FF FDFF"},
                                           PrefixCase{65534, "FF FFFF FEFF0000"},
                                           PrefixCase{65535, "FF FFFF FFFF0000"}));

TEST(Archive, TextKeepsZeroBytesAndHighBytes) {
    // The length is given because the text holds a zero byte, where a plain C string would end
    // after the "a".
    const CString text("a\0b\x83\x41\xFF", 6);
    EXPECT_EQ(WriteText(text), Hex("06 6100 62 8341 FF"));
    EXPECT_EQ(ReadText(WriteText(text)), text);
}

// FF FEFF marks the text as 16-bit, and a second prefix then counts 16-bit units, not bytes or
// characters. In the third case 03 covers ア and the two surrogates of the emoji, and the pair
// becomes a single question mark.
TEST(Archive, SixteenBitTextsAreConvertedToTheCodePage) {
    EXPECT_EQ(ReadText(Hex("FF FEFF 02 4100 4200")), "AB");
    EXPECT_EQ(ReadText(Hex("FF FEFF 00")), "");
    // ア, then an emoji that code page 932 cannot hold.
    EXPECT_EQ(ReadText(Hex("FF FEFF 03 A230 3DD8 00DE")), "\x83\x41?");
    // The 16-bit length in its 32-bit form.
    EXPECT_EQ(ReadText(Hex("FF FEFF FF FFFF 01000000 4100")), "A");
}

// The marker is recognized once. Read as a marker again, the second FFFE would leave the archive
// looking for yet another prefix in the text; here it means 65534 units.
TEST(Archive, AfterTheWideMarkerFFFEIsALength) {
    QByteArray bytes = Hex("FF FEFF FF FEFF");
    for (int i = 0; i < 65534; ++i) bytes.append("q\0", 2);
    EXPECT_EQ(ReadText(bytes), CString(65534, 'q'));
}

TEST(Archive, LongSixteenBitTextsConvertWholeAcrossTheirPiecesAndTheFileBuffer) {
    // A long text is converted in runs and read in pieces, from a file 64 KiB at a time:
    // surrogate pairs straddle those edges, among characters the code page has and has not.
    const std::set<size_t> edges = {64, 128, 16384, 16385, 32768, (65536 - 10) / 2};
    std::u16string units;
    CString expected;
    for (int i = 0; units.size() < 70000; ++i) {
        if (edges.count(units.size() + 1)) {
            units += u"\U0001F600";
            expected += '?';
        } else if (i % 3 == 0) {
            units += u'a';
            expected += 'a';
        } else {
            units += i % 3 == 1 ? u'ア' : u'가';
            expected += i % 3 == 1 ? "\x83\x41" : "?";
        }
    }
    // A lone high surrogate last.
    units += char16_t{0xD83D};
    expected += '?';

    QByteArray bytes = Hex("FF FEFF FF FFFF");
    // The length goes out low byte first, as the archive reads it: 70001 units, or 0x11171, give
    // 71 11 01 00.
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(units.size() >> shift);
    for (const char16_t unit : units) {
        bytes.append(static_cast<char>(unit & 0xFF));
        bytes.append(static_cast<char>(unit >> 8));
    }
    EXPECT_EQ(ReadText(bytes), expected);

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("wide.bin")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(bytes), bytes.size());
    // Writing left the position at the end of the file, and the archive reads from where the file
    // stands.
    ASSERT_TRUE(file.seek(0));
    CArchive ar(&file, CArchive::load);
    CString text;
    ar >> text;
    EXPECT_EQ(text, expected);
    EXPECT_TRUE(ar.IsAtEnd());
}

struct TimeCase {
    const char* bytes;
    int64_t seconds;
};
void PrintTo(const TimeCase& c, std::ostream* os) {
    *os << c.bytes;
}

// The four bytes 0A000080, read as 0x8000000A, announce a 64-bit time; other values are themselves
// a signed 32-bit time. The cases take the neighbour 0x8000000B, which must stay an old time, and
// 32535244800, which does not fit in 32 bits.
class TimeField : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeField, ReadsTheLongAndTheOldForm) {
    // A byte 0x5A follows each field, to show where the field ends.
    QByteArray bytes = Hex(GetParam().bytes);
    bytes.append('\x5A');
    CArchive ar(bytes);
    CTime time;
    uint8_t next;
    ar >> time >> next;
    EXPECT_EQ(time.GetTime(), GetParam().seconds);
    EXPECT_EQ(next, 0x5A);
    EXPECT_TRUE(ar.IsAtEnd());
}

INSTANTIATE_TEST_SUITE_P(Forms, TimeField,
                         ::testing::Values(TimeCase{"0A000080 00F15365 00000000", 1700000000},
                                           TimeCase{"0A000080 FFFFFFFF FFFFFFFF", -1},
                                           TimeCase{"0A000080 00704093 07000000", 32535244800},
                                           TimeCase{"00F15365", 1700000000},
                                           TimeCase{"00000080", -2147483648LL},
                                           TimeCase{"0B000080", -2147483637LL}));

TEST(Archive, TimesAreWrittenInTheLongForm) {
    QByteArray bytes;
    CArchive ar(&bytes);
    ar << CTime(1700000000) << CTime(-1);
    // The archive is still open at this point, so one that writes to memory has to deliver its
    // bytes without a Flush.
    EXPECT_EQ(bytes, Hex("0A000080 00F15365 00000000 0A000080 FFFFFFFF FFFFFFFF"));
}

struct RefusedText {
    const char* what;
    const char* bytes;
    Cause cause;
};
void PrintTo(const RefusedText& c, std::ostream* os) {
    *os << c.what;
}

class TextRefusal : public ::testing::TestWithParam<RefusedText> {};

// Lengths far beyond the bytes at hand must be refused before any memory is taken for them; an
// archive that trusted them would ask for gigabytes here.
TEST_P(TextRefusal, IsRefusedWithItsCause) {
    const RefusedText& c = GetParam();
    // Caught by hand because the cause must be compared, which EXPECT_THROW does not do.
    try {
        ReadText(Hex(c.bytes));
        FAIL() << c.what << ": read without a refusal";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, c.cause) << c.what;
    }
}

// The two causes meet at 2147483647: that length is allowed and fails for want of bytes, while
// 2147483648 is a bad length even though the bytes are missing too. So the range is checked before
// the end of the file.
INSTANTIATE_TEST_SUITE_P(
    Lengths, TextRefusal,
    ::testing::Values(
        RefusedText{"no prefix", "", Cause::EndOfFile},
        RefusedText{"prefix cut in its 16-bit part", "FF 01", Cause::EndOfFile},
        RefusedText{"prefix cut in its 32-bit part", "FF FFFF FFFF", Cause::EndOfFile},
        RefusedText{"text shorter than its length", "05 616263", Cause::EndOfFile},
        RefusedText{"16-bit text cut in a character", "FF FEFF 02 4100 42", Cause::EndOfFile},
        RefusedText{"32-bit length in a tiny file", "FF FFFF FEFFFFFF 616263", Cause::EndOfFile},
        RefusedText{"16-bit 32-bit length in a tiny file", "FF FEFF FF FFFF FEFFFFFF 4100",
                    Cause::EndOfFile},
        RefusedText{"largest 64-bit length in a tiny file", "FF FFFF FFFFFFFF FFFFFF7F00000000 61",
                    Cause::EndOfFile},
        RefusedText{"64-bit length above 2147483647", "FF FFFF FFFFFFFF 0000008000000000 61",
                    Cause::BadLength},
        RefusedText{"16-bit 64-bit length above 2147483647",
                    "FF FEFF FF FFFF FFFFFFFF FFFFFFFFFFFFFFFF", Cause::BadLength}));

TEST(Archive, FileArchiveReadsWhatItWroteAcrossItsBuffer) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("a.bin")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));

    // Small fields around texts larger than the archive's buffer, so that fields straddle it.
    const CString big(200000, 'b');
    QByteArray inMemory;
    {
        CArchive mem(&inMemory);
        CArchive disk(&file, CArchive::store);
        for (int i = 0; i < 5000; ++i) {
            // Five of the 5000 texts are the big one, at 7, 1007 and so on up to 4007; the short
            // ones between them vary in length as the number grows, which shifts where the fields
            // fall in the buffer.
            const CString text = i % 1000 == 7 ? big : FormatString("task %d", i);
            mem << text << CTime(i) << i;
            disk << text << CTime(i) << i;
        }
        // The file is read back through QFile below, so whatever the archive still buffers must
        // reach it first.
        disk.Flush();
    }
    ASSERT_TRUE(file.seek(0));
    // Compared as bytes before anything is loaded, so that a fault shared by writing and reading
    // cannot hide itself.
    EXPECT_EQ(file.readAll(), inMemory);

    ASSERT_TRUE(file.seek(0));
    CArchive ar(&file, CArchive::load);
    for (int i = 0; i < 5000; ++i) {
        CString text;
        CTime time;
        int number;
        ar >> text >> time >> number;
        // Assertions that stop at the first mismatch: once a field is read wrongly, the fields
        // after it are out of step and their failures say nothing new.
        ASSERT_EQ(text, i % 1000 == 7 ? big : FormatString("task %d", i)) << i;
        ASSERT_EQ(time.GetTime(), i);
        ASSERT_EQ(number, i);
    }
    EXPECT_TRUE(ar.IsAtEnd());
    uint8_t more;
    // Reading past the end must throw and not hand back a leftover byte of the buffer.
    EXPECT_THROW(ar >> more, CArchiveException);
}

}  // namespace
