#include "sync/documentlist.h"

#include <QFileInfo>

#include "store/autosave.h"
#include "store/quondadoc.h"

SyncedList SyncedListOf(CQuondaDoc& doc) {
    SyncedList list;
    list.read = [&doc] {
        // Every change made so far has its identity and time before the merge reads them.
        doc.NoteChanges();
        std::vector<Task> table;
        table.reserve(static_cast<size_t>(doc.m_count));
        for (int i = 0; i < doc.m_count; ++i) table.push_back(doc.GetTask(i));
        return table;
    };
    list.written = [&doc] {
        const QFileInfo info(doc.GetPathName());
        return CTime(info.exists() ? info.lastModified().toSecsSinceEpoch() : 0);
    };
    // The ledger entries come with the tasks: what the server changed keeps the server's times.
    list.apply = [&doc](const std::vector<Task>& table) {
        for (size_t i = 0; i < table.size(); ++i) doc.SetTask(static_cast<int>(i), table[i]);
        doc.m_count = static_cast<int>(table.size());
        doc.SetModifiedFlag();
        return AutoSave(doc);
    };
    return list;
}
