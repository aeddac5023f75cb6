// CQuondaDoc: the task table, the whole content of a document. 10000 fixed slots in parallel
// columns; the board and the dialogs read and write them directly, and the columns keep the list
// of slots written, which is all a save looks at. Beside the arrays, the
// ledger (m_ledger) gives every task its identity and the times of its changes, and keeps the
// texts the code page cannot hold whole (m_wholeText); it is kept in its own file beside the
// list, written with every save of the list and read with every read.
#pragma once

#include <QString>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "framework/cstring.h"
#include "framework/ctime.h"
#include "framework/document.h"
#include "store/ledger.h"
#include "store/slotcolumn.h"
#include "store/task.h"

class CQuondaDoc : public CDocument {
public:
    CQuondaDoc();

    // Empties the table (the count; the slots above it are never read): New starts an empty
    // list rather than the last file's tasks under an untitled name.
    void DeleteContents() override;

    // The task file: the count, then one record per used slot.
    void Serialize(CArchive& ar) override;

    // One slot as a whole, ledger included.
    Task GetTask(int slot) const;
    void SetTask(int slot, const Task& task);

    // Brings the ledger up to date with the table: a task new since gets an id, made now, and
    // each field that changed since gets now as its change time, unless a command already gave
    // the entry the fields' present fingerprints (an undo putting back its times). Every save
    // does this first, so a writer that knows nothing of the ledger still keeps it; it looks
    // only at the slots written since the last save, which the columns list.
    void NoteChanges();
    // The same for the slots a command touched, which is all a command need do.
    void NoteChanges(std::initializer_list<int> touched);
    void NoteChanges(const std::vector<int>& touched);
    // The text of slot as the user sees it: whole while m_wholeText still holds (its code-page
    // form is the slot's text), else the code-page text.
    QString ShownText(int slot) const;
    // The slot of the task with this id, or -1.
    int FindTask(const TaskId& id) const;
    // Whether the item time of slot is a due date, a date the user gave (changed in the editor,
    // typed with quonda-cli add --time, a server's DUE), rather than the moment the editor
    // proposed. The one rule the reminders, quonda-cli due, the exports and the sync follow.
    bool IsDueDate(int slot) const { return m_ledger[slot].due; }
    // How the ledger was joined to the table at the last read.
    LedgerAttach LastAttachment() const { return m_attach; }
    // Whether the ledger's file holds the ids the table has now: not when it could not be
    // written, and the ids are then this document's alone.
    bool LedgerKept() const { return m_diskKnown; }
    // The digest of the table as it is now.
    ImageDigest TableDigest();
    // By identity, field by field (MergeByIdentity), against the ledger's version this document
    // last read or wrote.
    bool MergeWithOwnFile() override;

private:
    // Before the columns, which list in it every slot written through them.
    SlotChanges m_changes{MAX_TASKS};

public:
    SlotColumn<CString> m_text{MAX_TASKS, m_changes};
    SlotColumn<int> m_state{MAX_TASKS, m_changes};
    SlotColumn<int> m_mark{MAX_TASKS, m_changes};
    SlotColumn<int> m_showTime{MAX_TASKS, m_changes};
    SlotColumn<CTime> m_time{MAX_TASKS, m_changes};
    SlotColumn<CTime> m_doneTime{MAX_TASKS, m_changes};
    SlotColumn<LedgerEntry> m_ledger{MAX_TASKS, m_changes};
    // A text as written, where m_text is its code-page form and reads back as another text (an
    // emoji, "Café"); empty for the rest. Whoever writes m_text keeps it or clears it: one that
    // no longer holds is passed over when shown and not kept.
    SlotColumn<QString> m_wholeText{MAX_TASKS, m_changes};
    int m_count;

protected:
    std::unique_ptr<CDocument> CreateBlank() const override;
    std::function<std::unique_ptr<CDocument>()> BlankFactory() const override;
    // Takes the count and the used slots; the slots above them keep their earlier values.
    void TakeContents(CDocument& loaded) override;
    // The contents and the ledger as OnFileRead left them: the entries, the texts kept whole,
    // the prints seen and the ledger file's version, so that the next save goes on from them.
    void TakeReadState(CDocument& read) override;
    // Every slot as construction leaves it, and no task counted: the table at start-up.
    bool IsBlank() const override;
    void MakeBlank() override;

    // Every writer of the list takes turns over the list and its ledger together: a reader
    // that met a list another had replaced but whose ledger it had not yet written would give
    // that writer's tasks new ids, and a later merge would keep both.
    std::unique_ptr<FileLock> LockForFile(const QString& path) override;
    // What this keeps beside the table is the read state: TakeReadState hands all of it over.
    void OnFileRead(const QString& path) override;
    void OnFileReplacing(const QString& path) override;
    void OnFileReplaced(const QString& path, bool replaced) override;

private:
    TaskPrint PrintOfSlot(int slot) const;
    // Whether slot still holds what the ledger last saw in it; remembers it when not.
    bool SeenAsIs(int slot);
    void NoteSlot(int slot, int64_t now);
    template <typename Slots>
    void NoteSlots(const Slots& touched);
    // The ledger file now holds the table as it is: after a read that had to make it anew, and
    // after a save that could not add to the journal.
    void WriteSnapshot(const QString& ledgerPath);
    // The texts kept whole that still hold, by identity: what the ledger file is to keep.
    std::map<TaskId, QString> WholeTextsNow() const;
    // The same from the ledger file's texts and the slots written since, without the walk.
    std::map<TaskId, QString> WholeTextsAfterChanges() const;
    // Gives the tasks of the table the texts the ledger kept whole for them, where they hold:
    // all of them (asWritten) when the ledger describes the table as it is.
    void TakeWholeTexts(const std::map<TaskId, QString>& texts, bool asWritten);

    // The ledger file as this document last read or wrote it: for the list at m_ledgerPath, its
    // version m_diskVersion, with these entries. Unknown: the next save writes it whole.
    QString m_ledgerPath;
    bool m_diskKnown = false;
    TaskId m_diskVersion;
    std::vector<LedgerEntry> m_disk;
    std::map<TaskId, QString> m_diskTexts;
    qint64 m_journalBytes = 0;
    int m_notedCount = 0;  // m_count when the ledger last caught up with the table
    // The fields of each slot as the ledger last saw them, in memory only: comparing them is
    // much quicker than making the prints of 10,000 tasks at every save.
    struct Seen {
        CString text;
        int64_t time = 0;
        int64_t doneTime = 0;
        int showTime = 0;
        int mark = 0;
        int state = 0;
        bool valid = false;
        uint64_t record = 0;  // the print of the record the ledger saw
    };
    std::vector<Seen> m_seen;
    // The ledger's path for the list file m_ledgerFor, found again only for another path.
    QString m_ledgerFor;
    QString m_ledgerOfPath;
    bool m_ledgerFolderMade = false;  // the folder of m_ledgerOfPath, made by LockForFile
    std::vector<uint64_t> m_records;  // the digest's input, kept from save to save
    bool m_recordsKnown = false;      // m_records holds every slot's print as m_ledger has it
    // The save under way: what it appended, or that it must write the ledger whole.
    bool m_saving = false;
    bool m_savingWhole = false;
    TaskId m_savingNonce;
    ImageDigest m_savingDigest;
    std::vector<int> m_savingSlots;
    std::map<TaskId, QString> m_savingTexts;
    LedgerAttach m_attach = LedgerAttach::NewList;
};
