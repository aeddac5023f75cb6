// The ANSI code page of the program, code page 932 (Shift_JIS), and its conversions to and
// from Qt's UTF-16. Characters the code page cannot represent become its default character "?";
// CharactersOutsideCodePage names them first, for whoever must not lose one.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <string>
#include <string_view>

#include "framework/cstring.h"

// True for a lead byte of a double-byte character of code page 932: 0x81-0x9F, 0xE0-0xFC.
inline bool IsLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// UTF-16 (host order code units) to code page 932.
CString AnsiFromUtf16(const char16_t* units, size_t count);

// Converts UTF-16 little-endian bytes to code page 932 piece by piece, so that a long text read
// from a file is never held in both forms at once. A piece must not end inside a surrogate pair
// unless it is the last one.
class AnsiFromUtf16Pieces {
public:
    AnsiFromUtf16Pieces();
    ~AnsiFromUtf16Pieces();
    AnsiFromUtf16Pieces(const AnsiFromUtf16Pieces&) = delete;
    AnsiFromUtf16Pieces& operator=(const AnsiFromUtf16Pieces&) = delete;

    // Appends the conversion of count code units, 2 bytes each, to out.
    void Append(CString& out, const unsigned char* bytes, size_t count);

private:
    void* m_cd;
};
// A text from the user (a field, a command line): the characters Japanese input methods type
// where code page 932 has the same character under another code point (U+301C WAVE DASH for
// its U+FF5E, U+2212 for U+FF0D, ...) become its bytes for that character.
CString AnsiFromQString(const QString& text);

// The characters of text that AnsiFromQString cannot keep (an emoji, hangul, U+00A5 YEN SIGN,
// which would read back as a backslash), each once, in the order they first appear; empty when
// the text goes into code page 932 whole.
QStringList CharactersOutsideCodePage(const QString& text);

// Code page 932 to UTF-16; a byte sequence that is not valid code page 932 shows as U+FFFD.
QString QStringFromAnsi(const CString& text);

// Code page 932 to UTF-8: the same text as QStringFromAnsi gives, without the detour through
// UTF-16, and with ASCII passed through as it is, for output of many rows at once.
std::string Utf8FromAnsi(std::string_view text);
