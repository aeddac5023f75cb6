#include "sync/documentlist.h"

#include <QFileInfo>

#include "store/autosave.h"
#include "store/quondadoc.h"
#include "sync/synctask.h"

SyncedList SyncedListOf(CQuondaDoc& doc) {
    SyncedList list;
    list.read = [&doc] {
        std::vector<SyncTask> table;
        table.reserve(static_cast<size_t>(doc.m_count));
        for (int i = 0; i < doc.m_count; ++i) table.push_back(ReadSlot(doc, i));
        return table;
    };
    list.written = [&doc] {
        const QFileInfo info(doc.GetPathName());
        return CTime(info.exists() ? info.lastModified().toSecsSinceEpoch() : 0);
    };
    list.apply = [&doc](const std::vector<SyncTask>& table) {
        for (size_t i = 0; i < table.size(); ++i) WriteSlot(doc, static_cast<int>(i), table[i]);
        doc.m_count = static_cast<int>(table.size());
        doc.SetModifiedFlag();
        return AutoSave(doc);
    };
    return list;
}
