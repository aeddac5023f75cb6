// Reads arbitrary bytes as a task file. Whatever loads must save and load again to the same
// table and the same bytes; whatever is refused must be refused with an archive exception.
// The two tables are reused from run to run: a fresh 600 KB table per run costs more than the
// reading itself under the sanitizers.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "framework/archive.h"
#include "store/quondadoc.h"

namespace {

QByteArray Save(CQuondaDoc& doc) {
    QByteArray bytes;
    CArchive ar(&bytes);
    doc.Serialize(ar);
    return bytes;
}

bool SameTable(const CQuondaDoc& a, const CQuondaDoc& b) {
    if (a.m_count != b.m_count) return false;
    for (int i = 0; i < a.m_count; ++i) {
        if (a.m_text[i] != b.m_text[i] || a.m_state[i] != b.m_state[i] ||
            a.m_mark[i] != b.m_mark[i] || a.m_showTime[i] != b.m_showTime[i] ||
            a.m_time[i] != b.m_time[i] || a.m_doneTime[i] != b.m_doneTime[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* loaded = new CQuondaDoc;
    static auto* again = new CQuondaDoc;
    try {
        CArchive ar(QByteArrayView(data, static_cast<qsizetype>(size)));
        loaded->Serialize(ar);
    } catch (const CArchiveException&) {
        return 0;
    }
    if (loaded->m_count < 0 || loaded->m_count > MAX_TASKS) std::abort();

    const QByteArray saved = Save(*loaded);
    CArchive ar(saved);
    again->Serialize(ar);  // an exception here is a finding
    if (!ar.IsAtEnd() || !SameTable(*loaded, *again) || Save(*again) != saved) std::abort();
    return 0;
}
