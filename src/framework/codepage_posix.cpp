#include <iconv.h>

#include <QChar>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/codepage.h"

// Code page 932 through glibc's iconv ("CP932"); its table is the one the task files are
// written in, and the Windows build matches it byte for byte.
namespace {

const char kAnsiCodePage[] = "CP932";
// Code units handed to iconv at a time.
constexpr size_t kRunUnits = 64;

// Opening a descriptor costs more than converting a task's text, and a sync converts tens of
// thousands of them: each thread keeps the descriptors its conversions closed, by direction,
// for the next conversion the same way. Each one in use belongs to one conversion alone.
class DescriptorPool {
public:
    ~DescriptorPool() {
        for (const Kept& kept : m_kept) iconv_close(kept.cd);
    }
    iconv_t Take(const char* to, const char* from) {
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
            if (std::strcmp(it->to, to) == 0 && std::strcmp(it->from, from) == 0) {
                const iconv_t cd = it->cd;
                m_kept.erase(it);
                return cd;
            }
        }
        return iconv_open(to, from);
    }
    void GiveBack(const char* to, const char* from, iconv_t cd) {
        if (cd == reinterpret_cast<iconv_t>(-1)) return;
        // Back to the initial state, as a new one starts.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (m_kept.size() >= kMaxKept) {
            iconv_close(cd);
            return;
        }
        m_kept.push_back({to, from, cd});
    }

private:
    struct Kept {
        const char* to;
        const char* from;
        iconv_t cd;
    };
    static constexpr size_t kMaxKept = 8;
    std::vector<Kept> m_kept;
};

DescriptorPool& Pool() {
    thread_local DescriptorPool pool;
    return pool;
}

// One iconv conversion descriptor for the length of one conversion.
class Converter {
public:
    Converter(const char* to, const char* from)
        : m_to(to), m_from(from), m_cd(Pool().Take(to, from)) {}
    ~Converter() { Pool().GiveBack(m_to, m_from, m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    const char* m_to;
    const char* m_from;
    iconv_t m_cd;
};

}  // namespace

AnsiFromUtf16Pieces::AnsiFromUtf16Pieces() : m_cd(Pool().Take(kAnsiCodePage, "UTF-16LE")) {}

AnsiFromUtf16Pieces::~AnsiFromUtf16Pieces() {
    Pool().GiveBack(kAnsiCodePage, "UTF-16LE", static_cast<iconv_t>(m_cd));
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
        const bool pair = pos + 1 < count && QChar::isHighSurrogate(unit(pos)) &&
                          QChar::isLowSurrogate(unit(pos + 1));
        out += '?';
        pos += pair ? 2 : 1;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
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
