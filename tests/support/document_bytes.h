// A document's contents as the bytes its save writes, for the tests of any document: the
// program's task tables and the framework's own test documents alike.
#pragma once

#include <QByteArray>

#include "framework/archive.h"
#include "framework/document.h"

inline QByteArray DocumentBytes(CDocument& doc) {
    QByteArray bytes;
    CArchive ar(&bytes);
    doc.Serialize(ar);
    ar.Flush();
    return bytes;
}
