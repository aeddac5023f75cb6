// Small task files written out as hex, and helpers to read and write a table in memory.
#pragma once

#include <QByteArray>
#include <memory>

#include "framework/archive.h"
#include "store/quondadoc.h"
#include "support/qt_printers.h"

// Hex digits to bytes; spaces are for the reader.
inline QByteArray Hex(const char* digits) {
    return QByteArray::fromHex(digits);
}

// One task "abc", item time 1700000000, show-time flag 1, mark 0, open, finish time 0.
inline const QByteArray kExampleFile =
    Hex("01000000"
        "03616263"
        "0A000080 00F15365 00000000"
        "01000000"
        "00000000"
        "00000000"
        "0A000080 00000000 00000000");

// Reads bytes into a fresh table; throws what the reading throws.
inline std::unique_ptr<CQuondaDoc> LoadTable(const QByteArray& bytes) {
    auto doc = std::make_unique<CQuondaDoc>();
    CArchive ar(bytes);
    doc->LoadContents(ar);
    return doc;
}

inline QByteArray SaveTable(CQuondaDoc& doc) {
    QByteArray bytes;
    CArchive ar(&bytes);
    doc.Serialize(ar);
    return bytes;
}
