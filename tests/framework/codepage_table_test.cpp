// Code page 932 as the task files hold it: the same bytes for every character and the same
// character for every byte sequence, on every build. Each build runs the whole table and
// compares its digest with the one below, taken from the Linux build (glibc's CP932); the
// Windows build (Windows' own conversions, mended where the two tables part) must match it.
// QUONDA_CODEPAGE_TABLE=<file> writes the table out, to compare two builds line by line.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>

#include "framework/codepage.h"
#include "support/qt_printers.h"

namespace {

QByteArray Hex(const CString& bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex();
}

QByteArray Units(const QString& text) {
    QByteArray out;
    for (const QChar c : text) out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
    return out;
}

// One line per code unit of the first plane ("u <unit> <bytes>"), then one per byte and per
// pair of bytes with a lead byte in the upper half ("b <bytes> <units>").
QByteArray WholeTable() {
    QByteArray table;
    for (int u = 0; u < 0x10000; ++u) {
        const char16_t unit = static_cast<char16_t>(u);
        table += "u " + QByteArray::number(u, 16) + ' ' + Hex(AnsiFromUtf16(&unit, 1)) + '\n';
    }
    for (int b = 0; b < 0x100; ++b) {
        const CString one(1, static_cast<char>(b));
        table += "b " + Hex(one) + ' ' + Units(QStringFromAnsi(one)) + '\n';
    }
    for (int lead = 0x80; lead < 0x100; ++lead) {
        for (int trail = 0; trail < 0x100; ++trail) {
            const CString two{static_cast<char>(lead), static_cast<char>(trail)};
            table += "b " + Hex(two) + ' ' + Units(QStringFromAnsi(two)) + '\n';
        }
    }
    return table;
}

TEST(CodePageTable, EveryCharacterAndByteSequenceGivesWhatTheLinuxBuildGives) {
    const QByteArray table = WholeTable();
    const QString out = qEnvironmentVariable("QUONDA_CODEPAGE_TABLE");
    if (!out.isEmpty()) {
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(table);
    }
    EXPECT_EQ(QCryptographicHash::hash(table, QCryptographicHash::Sha256).toHex(),
              QByteArray("7364bb7f8c8e1d7f9a4f82994ca6de54823757dbdba58c6b762f109d85d70418"));
}

// Where glibc's table and Windows' part, the files keep glibc's bytes.
TEST(CodePageTable, CharactersTheTwoSystemsTablesMapApartKeepTheLinuxBytes) {
    const struct {
        char16_t unit;
        CString bytes;
    } cases[] = {
        {u'\u00A2', "\x81\x91"}, {u'\u00A3', "\x81\x92"}, {u'\u00A5', "\x5C"},
        {u'\u00AC', "\x81\xCA"}, {u'\u2014', "\x81\x5C"}, {u'\u2016', "\x81\x61"},
        {u'\u203E', "\x7E"},     {u'\u2212', "\x81\x7C"}, {u'\u301C', "\x81\x60"},
        {u'\u0080', "?"},        {u'\uF8F0', "?"},        {u'\uF8F1', "?"},
        {u'\uF8F2', "?"},        {u'\uF8F3', "?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Hex(AnsiFromUtf16(&c.unit, 1)), Hex(c.bytes)) << std::hex << int(c.unit);
    }
    for (const char byte : {'\x80', '\xA0', '\xFD', '\xFE', '\xFF'}) {
        EXPECT_EQ(QStringFromAnsi(CString(1, byte)), QStringLiteral("\uFFFD"))
            << std::hex << (static_cast<int>(byte) & 0xFF);
    }
}

}  // namespace
