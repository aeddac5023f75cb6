#include <windows.h>

#include <QChar>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "framework/codepage.h"

// Code page 932 through Windows' own conversions, made into tables once. The task files are
// written in glibc's CP932 (the Linux build's); Windows' table differs from it on a few
// characters, and there the tables take glibc's answer, so that both builds write and read the
// same bytes for every text.
namespace {

constexpr UINT kCodePage = 932;
constexpr char16_t kNoCharacter = 0xFFFF;  // no byte sequence of code page 932 means U+FFFF
constexpr uint16_t kNoBytes = 0xFFFF;      // 0xFF is never a lead byte

// Where glibc and Windows part. Windows refuses these characters, which glibc writes as the
// bytes of the character they look like (read back as that one).
constexpr std::pair<char16_t, uint16_t> kGlibcOneWay[] = {
    {u'\u00A2', 0x8191},  // CENT SIGN
    {u'\u00A3', 0x8192},  // POUND SIGN
    {u'\u00A5', 0x005C},  // YEN SIGN
    {u'\u00AC', 0x81CA},  // NOT SIGN
    {u'\u2014', 0x815C},  // EM DASH
    {u'\u2016', 0x8161},  // DOUBLE VERTICAL LINE
    {u'\u203E', 0x007E},  // OVERLINE
    {u'\u2212', 0x817C},  // MINUS SIGN
    {u'\u301C', 0x8160},  // WAVE DASH
};
// Windows keeps these single bytes as characters of their own (U+0080, and the private-use
// U+F8F0 to U+F8F3); glibc knows neither the bytes nor the characters.
constexpr std::pair<unsigned char, char16_t> kWindowsOnly[] = {
    {0x80, u'\u0080'}, {0xA0, u'\uF8F0'}, {0xFD, u'\uF8F1'}, {0xFE, u'\uF8F2'}, {0xFF, u'\uF8F3'},
};

struct Tables {
    std::array<char16_t, 256> single;
    std::array<std::array<char16_t, 256>, 128> pair;  // by lead byte - 0x80, then trail byte
    std::array<uint16_t, 65536> bytes;  // one byte below 0x100, else lead << 8 | trail
};

char16_t CharacterOf(const char* bytes, int count) {
    wchar_t out[2];
    const int n = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes, count, out, 2);
    return n == 1 ? static_cast<char16_t>(out[0]) : kNoCharacter;
}

std::unique_ptr<Tables> MakeTables() {
    auto t = std::make_unique<Tables>();
    t->single.fill(kNoCharacter);
    for (auto& row : t->pair) row.fill(kNoCharacter);
    t->bytes.fill(kNoBytes);
    for (int b = 0; b < 256; ++b) {
        const char one = static_cast<char>(b);
        if (!IsLeadByte(static_cast<unsigned char>(b))) t->single[b] = CharacterOf(&one, 1);
    }
    for (int lead = 0x80; lead < 0x100; ++lead) {
        if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
        for (int trail = 0; trail < 256; ++trail) {
            const char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            t->pair[lead - 0x80][trail] = CharacterOf(two, 2);
        }
    }
    for (const auto& [byte, character] : kWindowsOnly) t->single[byte] = kNoCharacter;
    for (int u = 0; u < 0x10000; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        const wchar_t unit = static_cast<wchar_t>(u);
        char out[2];
        BOOL usedDefault = FALSE;
        const int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, &unit, 1, out, 2,
                                          nullptr, &usedDefault);
        if (n <= 0 || usedDefault) continue;
        const auto first = static_cast<unsigned char>(out[0]);
        t->bytes[u] =
            n == 1 ? first : static_cast<uint16_t>(first << 8 | static_cast<unsigned char>(out[1]));
    }
    for (const auto& [byte, character] : kWindowsOnly) t->bytes[character] = kNoBytes;
    for (const auto& [character, bytes] : kGlibcOneWay) t->bytes[character] = bytes;
    return t;
}

const Tables& Table() {
    static const std::unique_ptr<Tables> tables = MakeTables();
    return *tables;
}

// The character at text[pos] and how many bytes it takes; kNoCharacter for a byte that starts
// none (the Linux build's answer too: one U+FFFD, and the next byte read afresh).
std::pair<char16_t, size_t> CharacterAt(const Tables& t, std::string_view text, size_t pos) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (IsLeadByte(byte) && pos + 1 < text.size()) {
        const char16_t c = t.pair[byte - 0x80][static_cast<unsigned char>(text[pos + 1])];
        if (c != kNoCharacter) return {c, 2};
    }
    return {t.single[byte], 1};
}

void AppendUtf8(std::string& out, char16_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

AnsiFromUtf16Pieces::AnsiFromUtf16Pieces() : m_cd(nullptr) {}

AnsiFromUtf16Pieces::~AnsiFromUtf16Pieces() = default;

void AnsiFromUtf16Pieces::Append(CString& out, const unsigned char* bytes, size_t count) {
    const Tables& t = Table();
    const auto unit = [bytes](size_t i) {
        return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    };
    for (size_t i = 0; i < count; ++i) {
        const char16_t u = unit(i);
        // Code page 932 holds nothing beyond the first plane: a pair is one default character.
        if (QChar::isHighSurrogate(u) && i + 1 < count && QChar::isLowSurrogate(unit(i + 1))) {
            out += '?';
            ++i;
            continue;
        }
        const uint16_t b = QChar::isSurrogate(u) ? kNoBytes : t.bytes[u];
        if (b == kNoBytes) {
            out += '?';
        } else if (b < 0x100) {
            out += static_cast<char>(b);
        } else {
            out += static_cast<char>(b >> 8);
            out += static_cast<char>(b & 0xFF);
        }
    }
}

QString QStringFromAnsi(const CString& text) {
    QString out;
    if (text.empty()) return out;
    const Tables& t = Table();
    out.reserve(static_cast<qsizetype>(text.size()));
    for (size_t pos = 0; pos < text.size();) {
        const auto [c, length] = CharacterAt(t, text, pos);
        out += QChar(c == kNoCharacter ? char16_t(0xFFFD) : c);
        pos += length;
    }
    return out;
}

std::string Utf8FromAnsi(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    const Tables* t = nullptr;  // made at the first byte beyond ASCII
    for (size_t pos = 0; pos < text.size();) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            out += text[pos++];
            continue;
        }
        if (t == nullptr) t = &Table();
        const auto [c, length] = CharacterAt(*t, text, pos);
        AppendUtf8(out, c == kNoCharacter ? char16_t(0xFFFD) : c);
        pos += length;
    }
    return out;
}
