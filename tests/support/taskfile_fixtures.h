// Small task files written out as hex, and the reading of bytes into a table.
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

// The record of a task with an empty text, both times 0, no mark, no time shown, and the state
// given as its four bytes in hex.
inline QByteArray EmptyTaskRecord(const char* state = "00000000") {
    return Hex("00 0A000080 0000000000000000 00000000 00000000") + Hex(state) +
           Hex("0A000080 0000000000000000");
}

// Reads bytes into a fresh table; throws what the reading throws.
inline std::unique_ptr<CQuondaDoc> LoadTable(const QByteArray& bytes) {
    auto doc = std::make_unique<CQuondaDoc>();
    CArchive ar(bytes);
    doc->LoadContents(ar);
    return doc;
}
