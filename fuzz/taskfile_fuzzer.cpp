// Reads arbitrary bytes as a task file. Whatever loads must save and load again to the same
// table and the same bytes; whatever is refused must be refused with an archive exception.
// The bytes are read a second time through a real file, opened as an open step opens it and
// read 64 KiB at a time: both reads must end alike and leave the same table.
// The two tables are reused from run to run: a fresh 600 KB table per run costs more than the
// reading itself under the sanitizers.
#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>
#include <cstdint>
#include <cstdlib>

#include "framework/archive.h"
#include "framework/diskfile.h"
#include "store/quondadoc.h"
#include "support/task_table.h"

namespace {

// What a read of a task file came to: loaded, or the cause it was refused for.
enum class Outcome { Loaded, EndOfFile, BadLength };

Outcome Read(CArchive& ar, CQuondaDoc& doc) {
    try {
        doc.Serialize(ar);
        return Outcome::Loaded;
    } catch (const CArchiveException& e) {
        return e.m_cause == CArchiveException::Cause::EndOfFile ? Outcome::EndOfFile
                                                                : Outcome::BadLength;
    }
}

Outcome ReadThroughFile(const uint8_t* data, size_t size, CQuondaDoc& doc) {
    static QTemporaryFile file;
    static QFile writer;
    if (!writer.isOpen()) {
        if (!file.open()) std::abort();
        writer.setFileName(file.fileName());
        if (!writer.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) std::abort();
    }
    const auto length = static_cast<qint64>(size);
    if (!writer.resize(0) || !writer.seek(0) ||
        writer.write(reinterpret_cast<const char*>(data), length) != length) {
        std::abort();
    }
    QFile in;
    OpenForReading(in, file.fileName());
    CArchive ar(&in, CArchive::load);
    return Read(ar, doc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* loaded = new CQuondaDoc;
    static auto* again = new CQuondaDoc;
    static auto* fromFile = new CQuondaDoc;
    CArchive inMemory(QByteArrayView(data, static_cast<qsizetype>(size)));
    const Outcome outcome = Read(inMemory, *loaded);
    // Even a refused file leaves the same partly read table both ways.
    if (ReadThroughFile(data, size, *fromFile) != outcome || !SameTables(*loaded, *fromFile)) {
        std::abort();
    }
    if (outcome != Outcome::Loaded) return 0;
    if (loaded->m_count < 0 || loaded->m_count > MAX_TASKS) std::abort();

    const QByteArray saved = TableToBytes(*loaded);
    CArchive ar(saved);
    again->Serialize(ar);  // an exception here is a finding
    if (!ar.IsAtEnd() || !SameTables(*loaded, *again) || TableToBytes(*again) != saved)
        std::abort();
    return 0;
}
