#include "framework/codepage.h"

#include <QChar>
#include <utility>
#include <vector>

namespace {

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

}  // namespace

CString AnsiFromUtf16(const char16_t* units, size_t count) {
    if (count == 0) return CString();
    // The pieces are bytes: lay the code units out little-endian whatever the host order.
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
        const bool pair = i + 1 < folded.size() && QChar::isHighSurrogate(folded[i].unicode()) &&
                          QChar::isLowSurrogate(folded[i + 1].unicode());
        const qsizetype length = pair ? 2 : 1;
        // Named as the user typed it, not as folded.
        const QString typed = text.mid(i, length);
        if (!KeptWhole(folded.mid(i, length)) && !outside.contains(typed)) outside << typed;
        i += length;
    }
    return outside;
}
