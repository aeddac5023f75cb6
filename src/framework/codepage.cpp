#include "framework/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

namespace {

const char kAnsiCodePage[] = "CP932";
// Code units handed to iconv at a time.
constexpr size_t kRunUnits = 64;

// One iconv conversion descriptor for the length of one conversion.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// Typed form -> the code point that code page 932 maps its bytes to. Input methods on Linux
// follow the JIS mapping of these characters; code page 932 has them under other code points.
constexpr std::pair<char16_t, char16_t> kTypedVariants[] = {
    {u'\u00A2', u'\uFFE0'},  // CENT SIGN: 0x81 0x91
    {u'\u00A3', u'\uFFE1'},  // POUND SIGN: 0x81 0x92
    {u'\u00A6', u'\uFFE4'},  // BROKEN BAR: 0xFA 0x55
    {u'\u00AC', u'\uFFE2'},  // NOT SIGN: 0x81 0xCA
    {u'\u2014', u'\u2015'},  // EM DASH: 0x81 0x5C
    {u'\u2016', u'\u2225'},  // DOUBLE VERTICAL LINE: 0x81 0x61
    {u'\u2212', u'\uFF0D'},  // MINUS SIGN: 0x81 0x7C
    {u'\u301C', u'\uFF5E'},  // WAVE DASH: 0x81 0x60
};

QString FoldTypedVariants(QString text) {
    for (QChar& c : text) {
        for (const auto& [typed, held] : kTypedVariants) {
            if (c.unicode() == typed) {
                c = QChar(held);
                break;
            }
        }
    }
    return text;
}

bool IsHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

AnsiFromUtf16Pieces::AnsiFromUtf16Pieces() : m_cd(iconv_open(kAnsiCodePage, "UTF-16LE")) {}

AnsiFromUtf16Pieces::~AnsiFromUtf16Pieces() {
    if (m_cd != reinterpret_cast<void*>(-1)) iconv_close(static_cast<iconv_t>(m_cd));
}

void AnsiFromUtf16Pieces::Append(CString& out, const unsigned char* bytes, size_t count) {
    if (count == 0) return;
    const auto cd = static_cast<iconv_t>(m_cd);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        out.append(count, '?');
        return;
    }
    const auto unit = [bytes](size_t i) {
        return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    };
    char buffer[512];
    size_t pos = 0;  // in code units
    while (pos < count) {
        // Short runs: after a character it cannot convert, iconv goes over its whole run again,
        // so that a long run of such characters would take time in the square of its length.
        // A pair cut by the end of a run comes out below as the one character it is.
        const size_t end = std::min(count, pos + kRunUnits);
        // iconv does not write through its input; the cast is its old signature's.
        char* inPtr = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes)) + 2 * pos;
        size_t inLeft = (end - pos) * 2;
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const int err = errno;
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        pos = end - inLeft / 2;
        if (rc != static_cast<size_t>(-1) || err == E2BIG) continue;
        // Not representable, or a lone surrogate: one default character for one character.
        const bool pair =
            pos + 1 < count && IsHighSurrogate(unit(pos)) && IsLowSurrogate(unit(pos + 1));
        out += '?';
        pos += pair ? 2 : 1;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
}

CString AnsiFromUtf16(const char16_t* units, size_t count) {
    if (count == 0) return CString();
    // iconv reads bytes: lay the code units out little-endian whatever the host order.
    std::vector<unsigned char> in(count * 2);
    for (size_t i = 0; i < count; ++i) {
        in[2 * i] = static_cast<unsigned char>(units[i] & 0xFF);
        in[2 * i + 1] = static_cast<unsigned char>(units[i] >> 8);
    }
    CString out;
    out.reserve(count * 2);
    AnsiFromUtf16Pieces().Append(out, in.data(), count);
    return out;
}

namespace {

CString AnsiFromFolded(const QString& folded) {
    return AnsiFromUtf16(reinterpret_cast<const char16_t*>(folded.utf16()),
                         static_cast<size_t>(folded.size()));
}

// Whether code page 932 keeps text, already folded: the conversion puts "?" for what it cannot
// hold and maps a few characters one way only, so a text that comes back different lost one.
bool KeptWhole(const QString& folded) {
    return QStringFromAnsi(AnsiFromFolded(folded)) == folded;
}

}  // namespace

CString AnsiFromQString(const QString& text) {
    return AnsiFromFolded(FoldTypedVariants(text));
}

QStringList CharactersOutsideCodePage(const QString& text) {
    const QString folded = FoldTypedVariants(text);
    QStringList outside;
    if (KeptWhole(folded)) return outside;
    for (qsizetype i = 0; i < folded.size();) {
        const bool pair = i + 1 < folded.size() && IsHighSurrogate(folded[i].unicode()) &&
                          IsLowSurrogate(folded[i + 1].unicode());
        const qsizetype length = pair ? 2 : 1;
        // Named as the user typed it, not as folded.
        const QString typed = text.mid(i, length);
        if (!KeptWhole(folded.mid(i, length)) && !outside.contains(typed)) outside << typed;
        i += length;
    }
    return outside;
}

QString QStringFromAnsi(const CString& text) {
    QString out;
    if (text.empty()) return out;
    Converter conv("UTF-16LE", kAnsiCodePage);
    if (!conv.ok()) return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));

    std::vector<char> in(text.begin(), text.end());
    char buffer[1024];
    size_t pos = 0;
    while (pos < in.size()) {
        char* inPtr = in.data() + pos;
        size_t inLeft = in.size() - pos;
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(conv.get(), &inPtr, &inLeft, &outPtr, &outLeft);
        const int err = errno;
        const size_t produced = static_cast<size_t>(outPtr - buffer);
        for (size_t i = 0; i + 1 < produced; i += 2) {
            const auto lo = static_cast<unsigned char>(buffer[i]);
            const auto hi = static_cast<unsigned char>(buffer[i + 1]);
            out += QChar(static_cast<char16_t>(lo | (hi << 8)));
        }
        pos = in.size() - inLeft;
        if (rc != static_cast<size_t>(-1)) break;
        if (err == E2BIG) continue;
        // An invalid byte, or a lead byte cut off by the end of the text.
        out += QChar(0xFFFD);
        pos += 1;
        iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::string Utf8FromAnsi(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    // Opened at the first character beyond ASCII: a text without one needs no converter.
    std::unique_ptr<Converter> converter;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t ascii = pos;
        while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
        out.append(text, pos, ascii - pos);
        pos = ascii;
        if (pos == text.size()) break;
        // A run of characters beyond ASCII; a trail byte may lie in the ASCII range, so a lead
        // byte always takes the byte after it along.
        size_t end = pos;
        while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) {
            end += IsLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
        }
        end = std::min(end, text.size());
        if (!converter) converter = std::make_unique<Converter>("UTF-8", kAnsiCodePage);
        const Converter& conv = *converter;
        while (pos < end) {
            char buffer[1024];
            char* inPtr = const_cast<char*>(text.data()) + pos;
            size_t inLeft = end - pos;
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t rc = conv.ok() ? iconv(conv.get(), &inPtr, &inLeft, &outPtr, &outLeft)
                                        : static_cast<size_t>(-1);
            const int err = conv.ok() ? errno : EILSEQ;
            out.append(buffer, static_cast<size_t>(outPtr - buffer));
            pos = end - inLeft;
            if (rc != static_cast<size_t>(-1) || err == E2BIG) continue;
            // An invalid byte, or a lead byte cut off by the end of the text.
            out += "\xEF\xBF\xBD";
            pos += 1;
            if (conv.ok()) iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}
