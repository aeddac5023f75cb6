/*
 * Stores lines of text in an archive as a 32-bit count followed by each line, and reads them back
 * in that order.
 */
#include "lines_document.h"

#include <cstdint>
#include <utility>

#include "framework/archive.h"

void CLinesDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(m_lines.size());
        for (const CString& line : m_lines) ar << line;
        return;
    }
    int32_t count;
    ar >> count;
    // Checked before the resize, so a count of -1 or 101 throws with m_lines untouched; 100 still
    // passes.
    if (count < 0 || count > kMaxLines)
        throw CArchiveException(CArchiveException::Cause::EndOfFile);
    m_lines.resize(count);
    for (CString& line : m_lines) ar >> line;
}

std::unique_ptr<CDocument> CLinesDoc::CreateBlank() const {
    return std::make_unique<CLinesDoc>();
}

void CLinesDoc::TakeContents(CDocument& loaded) {
    // The cast is unchecked: loaded has to be a CLinesDoc, the type CreateBlank makes.
    m_lines = std::move(static_cast<CLinesDoc&>(loaded).m_lines);
}

std::unique_ptr<CLinesDoc> LinesOf(std::initializer_list<const char*> lines) {
    auto doc = std::make_unique<CLinesDoc>();
    for (const char* line : lines) doc->m_lines.emplace_back(line);
    return doc;
}
