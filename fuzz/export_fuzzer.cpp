// Exports every table that arbitrary bytes load into, in every format. Whatever the texts and
// times hold, each export must be valid UTF-8, and an iCalendar export must keep every line
// within 75 octets and end each with CRLF.
// The table is reused from run to run: a fresh 600 KB table per run costs more than the export.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cli/export/exporters.h"
#include "framework/archive.h"
#include "store/quondadoc.h"

namespace {

// Well-formed UTF-8 (RFC 3629): no stray continuation byte, no overlong form, no surrogate,
// nothing beyond U+10FFFF.
bool IsUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int length = b < 0x80                 ? 1
                           : b >= 0xC2 && b <= 0xDF ? 2
                           : b >= 0xE0 && b <= 0xEF ? 3
                           : b >= 0xF0 && b <= 0xF4 ? 4
                                                    : 0;
        if (length == 0 || i + length > text.size()) return false;
        uint32_t code = length == 1 ? b : b & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            code = (code << 6) | (c & 0x3F);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

void CheckIcsLines(const std::string& ics) {
    size_t start = 0;
    while (start < ics.size()) {
        const size_t end = ics.find("\r\n", start);
        if (end == std::string::npos || end - start > 75) std::abort();
        if (ics.find('\n', start) < end || ics.find('\r', start) < end) std::abort();
        start = end + 2;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CQuondaDoc doc;
    doc.m_count = 0;
    try {
        CArchive ar(QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                            static_cast<qsizetype>(size)));
        doc.Serialize(ar);
    } catch (const CArchiveException&) {
        // A table read in part still exports; its count may lie outside the table.
        if (doc.m_count < 0 || doc.m_count > MAX_TASKS) return 0;
    }
    const std::vector<Task> tasks = ExportTasks(doc);
    for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::Json, ExportFormat::Markdown,
                                      ExportFormat::Ics, ExportFormat::TodoTxt}) {
        const std::string out = ExportAs(format, tasks, CTime(1735606800));
        if (!IsUtf8(out)) std::abort();
        if (format == ExportFormat::Ics) CheckIcsLines(out);
    }
    return 0;
}
