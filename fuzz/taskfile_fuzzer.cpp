// Reads arbitrary bytes as a task file. Whatever loads must save and load again to the same
// table and the same bytes; whatever is refused must be refused with an archive exception.
// The two tables are reused from run to run: a fresh 600 KB table per run costs more than the
// reading itself under the sanitizers.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "framework/archive.h"
#include "store/quondadoc.h"
#include "support/task_table.h"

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

    const QByteArray saved = TableToBytes(*loaded);
    CArchive ar(saved);
    again->Serialize(ar);  // an exception here is a finding
    if (!ar.IsAtEnd() || !SameTables(*loaded, *again) || TableToBytes(*again) != saved)
        std::abort();
    return 0;
}
