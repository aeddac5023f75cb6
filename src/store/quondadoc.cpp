#include "store/quondadoc.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "framework/archive.h"
#include "framework/fileexception.h"
#include "framework/logging.h"
#include "store/ledgerfile.h"
#include "store/ledgermerge.h"
#include "store/wholetext.h"

namespace {

// A journal that outgrows its snapshot by this much is folded into a new snapshot at the next
// save: reading it stays as quick as reading the snapshot, and a snapshot of 10,000 tasks (1 MB)
// is written once in some thousands of saves.
constexpr qint64 kJournalRoom = 16 * 1024;

int64_t Now() {
    return CTime::GetCurrentTime().GetTime();
}

}  // namespace

CQuondaDoc::CQuondaDoc() {
    MakeBlank();
}

void CQuondaDoc::MakeBlank() {
    for (int i = 0; i < MAX_TASKS; ++i) {
        m_text[i].clear();
        m_state[i] = TASK_OPEN;
        m_mark[i] = 0;
        m_showTime[i] = 0;
        m_time[i] = CTime(0);
        m_doneTime[i] = CTime(0);
        m_ledger[i] = LedgerEntry();
        m_wholeText[i].clear();
    }
    m_count = 0;
    m_notedCount = 0;
    m_seen.clear();
    m_changes.Forget();
    m_recordsKnown = false;
}

bool CQuondaDoc::IsBlank() const {
    if (m_count != 0) return false;
    for (int i = 0; i < MAX_TASKS; ++i) {
        if (!m_text[i].empty() || m_state[i] != TASK_OPEN || m_mark[i] != 0 || m_showTime[i] != 0 ||
            m_time[i].GetTime() != 0 || m_doneTime[i].GetTime() != 0 || !m_ledger[i].id.IsNull() ||
            !m_wholeText[i].isEmpty()) {
            return false;
        }
    }
    return true;
}

void CQuondaDoc::DeleteContents() {
    for (int s = 0; s < m_count; ++s) {
        m_ledger[s] = LedgerEntry();
        m_wholeText[s].clear();
    }
    m_count = 0;
    m_notedCount = 0;
    m_changes.Forget();
    m_recordsKnown = false;
}

void CQuondaDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // Read only: writing the file lists no slot as changed.
        const CQuondaDoc& table = *this;
        ar << m_count;
        for (int i = 0; i < m_count; ++i) {
            ar << table.m_text[i] << table.m_time[i] << table.m_showTime[i] << table.m_mark[i]
               << table.m_state[i] << table.m_doneTime[i];
        }
        return;
    }
    int count;
    ar >> count;
    // No table holds such a count: refused like a file that ends early.
    if (count < 0 || count > MAX_TASKS) {
        throw CArchiveException(CArchiveException::Cause::EndOfFile);
    }
    m_count = count;
    for (int i = 0; i < count; ++i) {
        ar >> m_text[i] >> m_time[i] >> m_showTime[i] >> m_mark[i] >> m_state[i] >> m_doneTime[i];
    }
}

std::unique_ptr<CDocument> CQuondaDoc::CreateBlank() const {
    return std::make_unique<CQuondaDoc>();
}

std::function<std::unique_ptr<CDocument>()> CQuondaDoc::BlankFactory() const {
    return [] { return std::make_unique<CQuondaDoc>(); };
}

void CQuondaDoc::TakeContents(CDocument& loaded) {
    auto& from = static_cast<CQuondaDoc&>(loaded);
    for (int i = 0; i < from.m_count; ++i) {
        m_text[i] = std::move(from.m_text[i]);
        m_state[i] = from.m_state[i];
        m_mark[i] = from.m_mark[i];
        m_showTime[i] = from.m_showTime[i];
        m_time[i] = from.m_time[i];
        m_doneTime[i] = from.m_doneTime[i];
        m_wholeText[i] = std::move(from.m_wholeText[i]);
    }
    m_count = from.m_count;
}

void CQuondaDoc::TakeReadState(CDocument& read) {
    auto& from = static_cast<CQuondaDoc&>(read);
    TakeContents(from);
    // As OnFileRead leaves them: entries above the count belong to no task, nor do whole texts.
    std::copy(from.m_ledger.begin(), from.m_ledger.end(), m_ledger.UnlistedData());
    for (int s = m_count; s < MAX_TASKS; ++s) m_wholeText.Unlisted(s).clear();
    // Taking the slots over wrote them; what the ledger file lacks is what the read left listed.
    m_changes = from.m_changes;
    m_records = std::move(from.m_records);
    m_recordsKnown = from.m_recordsKnown;
    m_seen = std::move(from.m_seen);
    m_notedCount = from.m_notedCount;
    m_attach = from.m_attach;
    m_ledgerPath = std::move(from.m_ledgerPath);
    m_diskKnown = from.m_diskKnown;
    m_diskVersion = from.m_diskVersion;
    m_disk = std::move(from.m_disk);
    m_diskTexts = std::move(from.m_diskTexts);
    m_journalBytes = from.m_journalBytes;
}

Task CQuondaDoc::GetTask(int slot) const {
    Task t;
    t.text = m_text[slot];
    t.time = m_time[slot];
    t.showTime = m_showTime[slot];
    t.mark = m_mark[slot];
    t.state = m_state[slot];
    t.doneTime = m_doneTime[slot];
    t.ledger = m_ledger[slot];
    t.wholeText = m_wholeText[slot];
    return t;
}

void CQuondaDoc::SetTask(int slot, const Task& task) {
    m_text[slot] = task.text;
    m_time[slot] = task.time;
    m_showTime[slot] = task.showTime;
    m_mark[slot] = task.mark;
    m_state[slot] = task.state;
    m_doneTime[slot] = task.doneTime;
    m_ledger[slot] = task.ledger;
    m_wholeText[slot] = task.wholeText;
}

QString CQuondaDoc::ShownText(int slot) const {
    return ::ShownText(m_text[slot], m_wholeText[slot]);
}

std::map<TaskId, QString> CQuondaDoc::WholeTextsAfterChanges() const {
    std::map<TaskId, QString> texts = m_diskTexts;
    // The tasks the ledger file has in the slots written since, or past the count now, may be
    // gone or elsewhere; every task now in a written slot is put back, so that a task moved
    // between two of them keeps its text.
    const int onDisk = static_cast<int>(m_disk.size());
    for (int s : m_changes.Slots())
        if (s < onDisk) texts.erase(m_disk[size_t(s)].id);
    for (int s = m_count; s < onDisk; ++s) texts.erase(m_disk[size_t(s)].id);
    for (int s : m_changes.Slots()) {
        if (s >= m_count || m_wholeText[s].isEmpty() || m_ledger[s].id.IsNull()) continue;
        if (WholeTextHolds(m_text[s], m_wholeText[s])) texts[m_ledger[s].id] = m_wholeText[s];
    }
    return texts;
}

std::map<TaskId, QString> CQuondaDoc::WholeTextsNow() const {
    std::map<TaskId, QString> texts;
    for (int s = 0; s < m_count; ++s) {
        if (m_wholeText[s].isEmpty() || m_ledger[s].id.IsNull()) continue;
        if (WholeTextHolds(m_text[s], m_wholeText[s])) texts[m_ledger[s].id] = m_wholeText[s];
    }
    return texts;
}

TaskPrint CQuondaDoc::PrintOfSlot(int slot) const {
    return PrintOf(m_text[slot], m_time[slot], m_showTime[slot], m_mark[slot], m_state[slot],
                   m_doneTime[slot]);
}

bool CQuondaDoc::SeenAsIs(int slot) {
    if (m_seen.size() < static_cast<size_t>(m_count)) m_seen.resize(static_cast<size_t>(m_count));
    Seen& seen = m_seen[size_t(slot)];
    if (seen.valid && seen.time == m_time[slot].GetTime() &&
        seen.doneTime == m_doneTime[slot].GetTime() && seen.showTime == m_showTime[slot] &&
        seen.mark == m_mark[slot] && seen.state == m_state[slot] && seen.text == m_text[slot])
        return true;
    seen.text = m_text[slot];
    seen.time = m_time[slot].GetTime();
    seen.doneTime = m_doneTime[slot].GetTime();
    seen.showTime = m_showTime[slot];
    seen.mark = m_mark[slot];
    seen.state = m_state[slot];
    seen.valid = true;
    return false;
}

void CQuondaDoc::NoteSlot(int s, int64_t now) {
    LedgerEntry& e = m_ledger[s];
    // The common case: nothing in the slot changed, and its entry was not replaced by one whose
    // prints are another task's (a move, an undo). The record's print stands for all of them:
    // each is made from the same fields.
    if (SeenAsIs(s) && !e.id.IsNull() && s < m_notedCount &&
        e.print.record == m_seen[size_t(s)].record)
        return;
    const TaskPrint p = PrintOfSlot(s);
    m_seen[size_t(s)].record = p.record;
    // A task new since: an id of its own unless whoever added it gave one (an add or a paste
    // leaves the entry empty, a redone add puts its own entry back whole), and made now.
    // Entries of earlier tasks never linger above the count: loads and New clear them.
    const bool fresh = e.id.IsNull() || (s >= m_notedCount && e.print.record != p.record);
    if (fresh) {
        if (e.id.IsNull()) e.id = TaskId::Random();
        e.created = now;
        for (int64_t& t : e.changed) t = now;
    } else {
        for (int f = 0; f < kTaskFieldCount; ++f)
            if (p.field[f] != e.print.field[f]) {
                e.changed[f] = now;
                e.NoteChangeHere(f);
            }
    }
    e.print = p;
}

void CQuondaDoc::NoteChanges() {
    // Every slot written since the last save is listed, and the ledger already saw the rest.
    const int64_t now = Now();
    for (int s = m_notedCount; s < m_count; ++s) m_changes.Mark(s);
    const std::vector<int>& changed = m_changes.Slots();
    for (size_t i = 0; i < changed.size(); ++i)
        if (changed[i] < m_count) NoteSlot(changed[i], now);
    m_notedCount = m_count;
}

template <typename Slots>
void CQuondaDoc::NoteSlots(const Slots& touched) {
    const int64_t now = Now();
    bool grown = true;  // every slot past the last noted count is among these
    for (int s = m_notedCount; s < m_count && grown; ++s)
        grown = std::find(touched.begin(), touched.end(), s) != touched.end();
    for (int s : touched)
        if (s >= 0 && s < m_count) NoteSlot(s, now);
    if (m_count < m_notedCount || grown) m_notedCount = m_count;
}

void CQuondaDoc::NoteChanges(std::initializer_list<int> touched) {
    NoteSlots(touched);
}

void CQuondaDoc::NoteChanges(const std::vector<int>& touched) {
    NoteSlots(touched);
}

int CQuondaDoc::FindTask(const TaskId& id) const {
    if (id.IsNull()) return -1;
    for (int s = 0; s < m_count; ++s)
        if (m_ledger[s].id == id) return s;
    return -1;
}

ImageDigest CQuondaDoc::TableDigest() {
    NoteChanges();
    return DigestOf(m_ledger.data(), m_count);
}

void CQuondaDoc::WriteSnapshot(const QString& ledgerPath) {
    LedgerImage image;
    image.digest = DigestOf(m_ledger.data(), m_count);
    image.entries.assign(m_ledger.data(), m_ledger.data() + m_count);
    image.version = TaskId::Random();
    image.wholeTexts = WholeTextsNow();
    m_diskKnown = false;
    try {
        WriteLedgerSnapshot(ledgerPath, image);
    } catch (const CFileException& e) {
        qCWarning(lcFile) << "the ledger" << ledgerPath
                          << "could not be written:" << FileErrorMessage(e.m_cause, ledgerPath);
        return;
    }
    m_ledgerPath = ledgerPath;
    m_disk = std::move(image.entries);
    m_diskTexts = std::move(image.wholeTexts);
    m_diskVersion = image.version;
    m_diskKnown = true;
    m_journalBytes = 0;
}

bool CQuondaDoc::MergeWithOwnFile() {
    if (GetPathName().isEmpty()) return false;
    NoteChanges();
    std::vector<Task> mine;
    mine.reserve(size_t(m_count));
    for (int s = 0; s < m_count; ++s) mine.push_back(GetTask(s));
    const std::vector<LedgerEntry> base = m_diskKnown && m_ledgerPath == LedgerPathOf(GetPathName())
                                              ? m_disk
                                              : std::vector<LedgerEntry>();
    // Only another version of this very list: a file replaced by another list, or one this
    // program cannot read, is asked about as before.
    {
        // A table of its own is too large for the stack.
        const auto other = std::make_unique<CQuondaDoc>();
        other->SetPathName(GetPathName(), false);
        if (!other->ReloadFromFile() || other->LastAttachment() == LedgerAttach::NewList)
            return false;
    }
    // Read into this document, which then knows the other version's ledger.
    if (!ReloadFromFile()) return false;
    std::vector<Task> theirs;
    theirs.reserve(size_t(m_count));
    for (int s = 0; s < m_count; ++s) theirs.push_back(GetTask(s));
    const TableMerge merged = MergeByIdentity(base, mine, theirs, MAX_TASKS);
    for (size_t s = 0; s < merged.tasks.size(); ++s) SetTask(int(s), merged.tasks[s]);
    m_count = static_cast<int>(merged.tasks.size());
    m_notedCount = m_count;
    NoteChanges();
    SetModifiedFlag(true);
    return true;
}

void CQuondaDoc::TakeWholeTexts(const std::map<TaskId, QString>& texts, bool asWritten) {
    if (texts.empty()) return;
    // Some tasks of thousands hold one: a table of the ids' high halves (random bits) passes
    // over the rest with one look each, before the map is asked.
    size_t size = 1;
    while (size < 2 * texts.size()) size *= 2;
    std::vector<uint64_t> highs(size, 0);
    for (const auto& entry : texts) {
        size_t i = entry.first.high & (size - 1);
        while (highs[i] != 0) i = (i + 1) & (size - 1);
        highs[i] = entry.first.high;
    }
    const CQuondaDoc& table = *this;
    for (int s = 0; s < m_count; ++s) {
        const uint64_t high = table.m_ledger[s].id.high;
        size_t i = high & (size - 1);
        while (highs[i] != 0 && highs[i] != high) i = (i + 1) & (size - 1);
        // (An id whose high half is zero is never passed over: zero marks a free place.)
        if (highs[i] == 0 && high != 0) continue;
        const auto it = texts.find(table.m_ledger[s].id);
        if (it == texts.end()) continue;
        // A ledger that describes the list as it is was written with texts that held for it,
        // and each of those texts is the one it was written with: no conversion to check. After
        // another program rewrote the list, only a text it left as it was holds.
        if (asWritten || WholeTextHolds(table.m_text[s], it->second))
            m_wholeText.Unlisted(s) = it->second;
    }
}

std::unique_ptr<FileLock> CQuondaDoc::LockForFile(const QString& path) {
    // Longer than any save of a whole table takes, short enough that a writer stopped mid-save
    // (in a debugger, say) delays the others only briefly: they then go on as without a lock.
    constexpr int kWaitMs = 5000;
    // Finding the ledger resolves the list's path on disk, and its folder is made once: both
    // are done again only for another path.
    if (path != m_ledgerFor || m_ledgerOfPath.isEmpty()) {
        m_ledgerOfPath = LedgerPathOf(path);
        m_ledgerFor = path;
        m_ledgerFolderMade = false;
    }
    const QString folder = QFileInfo(m_ledgerOfPath).absolutePath();
    const QString lockPath = m_ledgerOfPath + QStringLiteral(".lock");
    auto makeFolder = [&] {
        errno = 0;
        m_ledgerFolderMade = QDir().mkpath(folder);
        if (!m_ledgerFolderMade) {
            qCWarning(lcFile) << "the ledger's folder" << folder
                              << "could not be made:" << std::strerror(errno != 0 ? errno : EACCES);
        }
    };
    if (!m_ledgerFolderMade) makeFolder();
    auto lock = std::make_unique<FileLock>(lockPath, kWaitMs);
    // The folder was removed since (the program's data cleared while it runs): made again, and
    // the turn taken in it.
    if (!lock->Held() && !QFileInfo::exists(folder)) {
        makeFolder();
        lock = std::make_unique<FileLock>(lockPath, kWaitMs);
    }
    return lock;
}

void CQuondaDoc::OnFileRead(const QString& path) {
    const QString ledgerPath = path == m_ledgerFor ? m_ledgerOfPath : LedgerPathOf(path);
    m_recordsKnown = false;
    // Whatever the table held whole before belongs to no task of this file until the ledger says.
    for (int s = 0; s < MAX_TASKS; ++s) m_wholeText.Unlisted(s).clear();
    std::vector<TaskPrint> prints(static_cast<size_t>(m_count));
    for (int s = 0; s < m_count; ++s) {
        prints[size_t(s)] = PrintOfSlot(s);
        m_ledger[s].print = prints[size_t(s)];
        SeenAsIs(s);
        m_seen[size_t(s)].record = prints[size_t(s)].record;
    }
    const ImageDigest digest = DigestOf(m_ledger.data(), m_count);
    // Whatever the earlier table left above the count belongs to no task of this one.
    for (int s = m_count; s < MAX_TASKS; ++s)
        if (!m_ledger.Unlisted(s).id.IsNull()) m_ledger.Unlisted(s) = {};
    m_notedCount = m_count;

    std::optional<LedgerRead> read = ReadLedgerFile(ledgerPath, digest);
    // The journal said this table; the entries must say it too (their prints make the digest),
    // or they were not all written, and the evidence decides instead.
    if (read && read->matches && read->image.entries.size() == size_t(m_count) &&
        DigestOf(read->image.entries.data(), m_count) == digest) {
        std::copy(read->image.entries.begin(), read->image.entries.end(), m_ledger.UnlistedData());
        TakeWholeTexts(read->image.wholeTexts, true);
        // The ledger file holds the table as read: the next save starts from it.
        m_changes.Forget();
        m_diskTexts = std::move(read->image.wholeTexts);
        m_attach = LedgerAttach::Matched;
        m_ledgerPath = ledgerPath;
        m_disk = std::move(read->image.entries);
        m_diskVersion = read->image.version;
        m_diskKnown = true;
        m_journalBytes = read->journalBytes;
        return;
    }
    // Changed without the ledger, or no ledger at all: joined once by evidence, and kept from
    // now on, so that every later reader finds the same ids.
    std::vector<int64_t> itemTimes(static_cast<size_t>(m_count));
    for (int s = 0; s < m_count; ++s) itemTimes[size_t(s)] = m_time[s].GetTime();
    const QDateTime written = QFileInfo(path).lastModified();
    const int64_t writtenAt = written.isValid() ? written.toSecsSinceEpoch() : kUnknownTime;
    Reattachment joined = Reattach(read ? read->image.entries : std::vector<LedgerEntry>(), prints,
                                   itemTimes, writtenAt, Now());
    std::copy(joined.entries.begin(), joined.entries.end(), m_ledger.UnlistedData());
    // A task found again keeps its text whole only where no one changed the text meanwhile.
    if (read) TakeWholeTexts(read->image.wholeTexts, false);
    m_attach = joined.how;
    m_changes.Forget();
    WriteSnapshot(ledgerPath);
}

void CQuondaDoc::OnFileReplacing(const QString& path) {
    m_saving = true;
    m_savingSlots.clear();
    // The key of a list's state resolves its path on disk; the same list saved again has the
    // same ledger.
    if (path != m_ledgerFor || m_ledgerOfPath.isEmpty()) {
        m_ledgerOfPath = LedgerPathOf(path);
        m_ledgerFor = path;
        m_ledgerFolderMade = false;
    }
    const QString& ledgerPath = m_ledgerOfPath;
    m_savingWhole = !m_diskKnown || ledgerPath != m_ledgerPath ||
                    m_journalBytes > LedgerSnapshotBytes(m_count) + kJournalRoom;
    // Only the slots written since the ledger file last caught up: a command changes a few of
    // thousands. Each is brought up to date, its record taken for the digest, and its entry
    // compared with the one on disk. A slot past the count the ledger last saw may have been
    // filled in place; it is new to the ledger file either way.
    const int64_t now = Now();
    const int known = m_diskKnown ? std::min(m_count, static_cast<int>(m_disk.size())) : 0;
    for (int s = std::min(m_notedCount, known); s < m_count; ++s) m_changes.Mark(s);
    std::vector<int>& changed = m_changes.Slots();
    std::sort(changed.begin(), changed.end());
    for (int s : changed) {
        if (s >= m_count) continue;
        NoteSlot(s, now);
        if (!m_savingWhole && (s >= known || m_disk[size_t(s)] != m_ledger[s]))
            m_savingSlots.push_back(s);
    }
    m_notedCount = m_count;
    const CQuondaDoc& table = *this;
    m_records.resize(size_t(m_count) + 1);
    if (m_recordsKnown) {
        for (int s : changed)
            if (s < m_count) m_records[size_t(s) + 1] = table.m_ledger[s].print.record;
    } else {
        for (int s = 0; s < m_count; ++s) m_records[size_t(s) + 1] = table.m_ledger[s].print.record;
        m_recordsKnown = true;
    }
    m_records[0] = uint64_t(uint32_t(m_count));
    m_savingDigest = DigestOfRecords(m_records);
    // After the notes: a task new since has its id now.
    m_savingTexts = m_savingWhole ? WholeTextsNow() : WholeTextsAfterChanges();
    if (m_savingWhole) return;
    LedgerIntent intent;
    intent.nonce = TaskId::Random();
    intent.base = m_diskVersion;
    intent.result = m_savingDigest;
    intent.count = m_count;
    intent.changes.reserve(m_savingSlots.size());
    for (int s : m_savingSlots) intent.changes.emplace_back(s, m_ledger[s]);
    // The texts kept whole that this save sets or no longer keeps.
    for (const auto& [id, text] : m_savingTexts) {
        const auto was = m_diskTexts.find(id);
        if (was == m_diskTexts.end() || was->second != text)
            intent.wholeTexts.emplace_back(id, text);
    }
    for (const auto& [id, text] : m_diskTexts)
        if (!m_savingTexts.count(id)) intent.wholeTexts.emplace_back(id, QString());
    m_savingNonce = intent.nonce;
    try {
        m_journalBytes += AppendLedgerIntent(ledgerPath, intent);
    } catch (const CFileException&) {
        m_savingWhole = true;
    }
}

void CQuondaDoc::OnFileReplaced(const QString& path, bool replaced) {
    if (!m_saving) return;
    m_saving = false;
    // Not replaced: the intent stays in the journal without its mark, and means nothing; the
    // slots stay listed for the next save.
    if (!replaced) return;
    m_changes.Forget();
    const QString ledgerPath = path == m_ledgerFor ? m_ledgerOfPath : LedgerPathOf(path);
    if (m_savingWhole) return WriteSnapshot(ledgerPath);
    try {
        m_journalBytes += AppendLedgerDone(ledgerPath, m_savingNonce);
    } catch (const CFileException&) {
        return WriteSnapshot(ledgerPath);
    }
    m_disk.resize(static_cast<size_t>(m_count));
    for (int s : m_savingSlots) m_disk[size_t(s)] = m_ledger[s];
    m_diskTexts = std::move(m_savingTexts);
    m_diskVersion = m_savingNonce;
}
