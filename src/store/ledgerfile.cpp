#include "store/ledgerfile.h"

#include <QFile>
#include <QtEndian>
#include <cerrno>
#include <map>

#include "framework/diskfile.h"
#include "framework/fileexception.h"
#include "store/bytehash.h"
#include "store/liststate.h"

namespace {

constexpr quint32 kSnapshotMagic = 0x47444c51;  // "QLDG"
constexpr quint32 kVersion = 1;
constexpr quint32 kRecordMagic = 0x43455251;  // "QREC"
constexpr quint32 kIntent = 1;
constexpr quint32 kDone = 2;
constexpr quint32 kWholeTexts = 3;  // the texts kept whole of the version a snapshot makes
constexpr int kEntryBytes = 8 * 2 + 8 + 8 * kTaskFieldCount + 4 + 8 * (kTaskFieldCount + 1);

class Out {
public:
    template <typename T>
    void Put(T v) {
        const T le = qToLittleEndian(v);
        m_bytes.append(reinterpret_cast<const char*>(&le), sizeof le);
    }
    void Put(const TaskId& id) {
        Put(quint64(id.high));
        Put(quint64(id.low));
    }
    void Put(const ImageDigest& d) {
        Put(quint64(d.a));
        Put(quint64(d.b));
    }
    void Put(const LedgerEntry& e) {
        Put(e.id);
        Put(qint64(e.created));
        for (int64_t t : e.changed) Put(qint64(t));
        // One word of flags: the due flag in bit 0, gone there in bit 1, edited since held in
        // bit 2, the tag of the
        // collection that held the task above the low byte (a reader that knows only the due
        // flag reads it unchanged).
        Put(quint32((e.due ? 1u : 0u) | (e.goneThere ? 2u : 0u) |
                    (e.editedSinceHeld ? 4u : 0u) |
                    ((e.heldIn & kCollectionTagMask) << 8)));
        for (uint64_t f : e.print.field) Put(quint64(f));
        Put(quint64(e.print.record));
    }
    void Put(const std::pair<TaskId, QString>& text) {
        const QByteArray utf8 = text.second.toUtf8();
        Put(text.first);
        Put(quint32(utf8.size()));
        m_bytes.append(utf8);
    }
    template <typename Texts>
    void PutTexts(const Texts& texts) {
        Put(quint32(texts.size()));
        for (const auto& text : texts) Put(std::pair<TaskId, QString>(text.first, text.second));
    }
    // Ends a snapshot or a record with the hash of what came since from.
    void Seal(int from) {
        Put(quint64(HashBytes128(m_bytes.constData() + from, size_t(m_bytes.size() - from)).a));
    }
    QByteArray& Bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
};

class In {
public:
    In(const char* p, const char* end) : m_p(p), m_end(end) {}
    bool Has(qsizetype n) const { return m_end - m_p >= n; }
    const char* Pos() const { return m_p; }
    void Skip(qsizetype n) { m_p += n; }
    template <typename T>
    T Get() {
        const T v = qFromLittleEndian<T>(m_p);
        m_p += sizeof(T);
        return v;
    }
    TaskId GetId() {
        TaskId id;
        id.high = Get<quint64>();
        id.low = Get<quint64>();
        return id;
    }
    ImageDigest GetDigest() {
        ImageDigest d;
        d.a = Get<quint64>();
        d.b = Get<quint64>();
        return d;
    }
    LedgerEntry GetEntry() {
        LedgerEntry e;
        e.id = GetId();
        e.created = Get<qint64>();
        for (int64_t& t : e.changed) t = Get<qint64>();
        const quint32 flags = Get<quint32>();
        e.due = (flags & 1) != 0;
        e.goneThere = (flags & 2) != 0;
        e.editedSinceHeld = (flags & 4) != 0;
        e.heldIn = flags >> 8;
        for (uint64_t& f : e.print.field) f = Get<quint64>();
        e.print.record = Get<quint64>();
        return e;
    }
    // Texts as PutTexts lays them out; nothing when they run past the end.
    std::optional<std::vector<std::pair<TaskId, QString>>> GetTexts() {
        if (!Has(4)) return std::nullopt;
        const quint32 n = Get<quint32>();
        std::vector<std::pair<TaskId, QString>> texts;
        for (quint32 i = 0; i < n; ++i) {
            if (!Has(20)) return std::nullopt;
            const TaskId id = GetId();
            const quint32 length = Get<quint32>();
            if (!Has(qsizetype(length))) return std::nullopt;
            texts.emplace_back(id, QString::fromUtf8(m_p, qsizetype(length)));
            m_p += length;
        }
        return texts;
    }
    // Whether the hash that follows matches the bytes since from; steps over it.
    bool Sealed(const char* from) {
        if (!Has(8)) return false;
        const uint64_t want = HashBytes128(from, size_t(m_p - from)).a;
        return Get<quint64>() == want;
    }

private:
    const char* m_p;
    const char* m_end;
};

QByteArray RecordBytes(quint32 kind, const QByteArray& body) {
    Out out;
    out.Put(kRecordMagic);
    out.Put(kind);
    out.Put(quint32(body.size()));
    out.Bytes().append(body);
    out.Seal(0);
    return std::move(out.Bytes());
}

QByteArray SnapshotBytes(const LedgerImage& image) {
    Out out;
    out.Bytes().reserve(LedgerSnapshotBytes(int(image.entries.size())));
    out.Put(kSnapshotMagic);
    out.Put(kVersion);
    out.Put(image.digest);
    out.Put(image.version);
    out.Put(quint32(image.entries.size()));
    for (const LedgerEntry& e : image.entries) out.Put(e);
    out.Seal(0);
    if (!image.wholeTexts.empty()) {
        // In the same write as the snapshot, so both are there or neither.
        Out texts;
        texts.Put(image.version);
        texts.PutTexts(image.wholeTexts);
        out.Bytes().append(RecordBytes(kWholeTexts, texts.Bytes()));
    }
    return std::move(out.Bytes());
}

void Apply(LedgerImage& image, const LedgerIntent& intent) {
    image.entries.resize(size_t(intent.count));
    for (const auto& [slot, entry] : intent.changes)
        if (slot >= 0 && slot < intent.count) image.entries[size_t(slot)] = entry;
    for (const auto& [id, text] : intent.wholeTexts) {
        if (text.isEmpty()) {
            image.wholeTexts.erase(id);
        } else {
            image.wholeTexts[id] = text;
        }
    }
    image.digest = intent.result;
    image.version = intent.nonce;
}

qint64 Append(const QString& path, const QByteArray& record) {
    QFile file(path);
    errno = 0;
    // Only to a ledger that is there: a journal without its snapshot describes nothing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered |
                   QIODevice::ExistingOnly)) {
        if (!file.exists()) throw CFileException(FileErrorCause::FileNotFound);
        throw CFileException(FileErrorCauseOf(file, errno));
    }
    if (file.write(record) != record.size()) throw CFileException(FileErrorCauseOf(file, errno));
    file.close();
    return record.size();
}

}  // namespace

QString LedgerPathOf(const QString& listFile) {
    return ListStatePath(QStringLiteral("ledger"), listFile);
}

std::optional<LedgerRead> ReadLedgerFile(const QString& path, const ImageDigest& table) {
    QFile file(path);
    if (!file.exists()) return std::nullopt;
    LedgerRead read;
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    In in(bytes.constData(), bytes.constData() + bytes.size());
    if (!in.Has(44) || in.Get<quint32>() != kSnapshotMagic || in.Get<quint32>() != kVersion)
        return std::nullopt;
    read.image.digest = in.GetDigest();
    read.image.version = in.GetId();
    const quint32 count = in.Get<quint32>();
    if (count > 10000 || !in.Has(qsizetype(count) * kEntryBytes)) return std::nullopt;
    read.image.entries.reserve(count);
    for (quint32 i = 0; i < count; ++i) read.image.entries.push_back(in.GetEntry());
    if (!in.Sealed(bytes.constData())) return std::nullopt;
    read.snapshotBytes = in.Pos() - bytes.constData();
    read.journalBytes = bytes.size() - read.snapshotBytes;

    // The journal: intents wait for their mark; a mark applies its intent when it continues the
    // state reached so far. Whatever does not (a save another writer overtook) is passed over.
    std::map<TaskId, LedgerIntent> waiting;
    // Brings the ledger to the version the waiting intent last makes: through the intents it
    // continues, back to the version reached, when every one of them is waiting. A writer killed
    // between replacing the list and marking it done leaves an intent without its mark; a later
    // save that continues the version it made, or the list itself, proves it was made.
    auto BringTo = [&](const TaskId& last) {
        std::vector<TaskId> chain;
        for (TaskId v = last; v != read.image.version;) {
            auto it = waiting.find(v);
            if (it == waiting.end() || chain.size() > waiting.size()) return false;
            chain.push_back(v);
            v = it->second.base;
        }
        for (auto v = chain.rbegin(); v != chain.rend(); ++v) {
            Apply(read.image, waiting[*v]);
            waiting.erase(*v);
        }
        return true;
    };
    while (in.Has(12)) {
        const char* start = in.Pos();
        const quint32 magic = in.Get<quint32>();
        const quint32 kind = in.Get<quint32>();
        const quint32 length = in.Get<quint32>();
        if (magic != kRecordMagic || !in.Has(qsizetype(length) + 8)) break;
        In body(in.Pos(), in.Pos() + length);
        in.Skip(length);
        if (!in.Sealed(start)) break;  // a record cut short by a crash ends the journal
        if (kind == kIntent && body.Has(56)) {
            LedgerIntent intent;
            intent.nonce = body.GetId();
            intent.base = body.GetId();
            intent.result = body.GetDigest();
            intent.count = int(body.Get<quint32>());
            const quint32 n = body.Get<quint32>();
            if (intent.count < 0 || intent.count > 10000 ||
                !body.Has(qsizetype(n) * (4 + kEntryBytes)))
                continue;
            for (quint32 i = 0; i < n; ++i) {
                const int slot = int(body.Get<quint32>());
                intent.changes.emplace_back(slot, body.GetEntry());
            }
            // Written by a version of the ledger that keeps texts whole, when anything follows.
            if (body.Has(4)) {
                auto texts = body.GetTexts();
                if (!texts) continue;
                intent.wholeTexts = std::move(*texts);
            }
            const TaskId nonce = intent.nonce;
            waiting[nonce] = std::move(intent);
        } else if (kind == kDone && body.Has(16)) {
            const TaskId done = body.GetId();
            if (waiting.count(done)) BringTo(done);
        } else if (kind == kWholeTexts && body.Has(16)) {
            const TaskId version = body.GetId();
            auto texts = body.GetTexts();
            if (texts && version == read.image.version) {
                read.image.wholeTexts = {texts->begin(), texts->end()};
                // Written with the snapshot, it counts as the snapshot's, not the journal's.
                if (start == bytes.constData() + read.snapshotBytes) {
                    read.snapshotBytes = in.Pos() - bytes.constData();
                    read.journalBytes = bytes.size() - read.snapshotBytes;
                }
            }
        }
    }
    // Killed in the last save after the list was replaced: that save made this table.
    if (read.image.digest != table) {
        std::vector<TaskId> made;
        for (const auto& [nonce, intent] : waiting)
            if (intent.result == table) made.push_back(nonce);
        for (const TaskId& nonce : made)
            if (BringTo(nonce)) break;
    }
    read.matches = read.image.digest == table;
    return read;
}

void WriteLedgerSnapshot(const QString& path, const LedgerImage& image) {
    SaveWholeFile(path, SnapshotBytes(image));
}

qint64 AppendLedgerIntent(const QString& path, const LedgerIntent& intent) {
    Out body;
    body.Put(intent.nonce);
    body.Put(intent.base);
    body.Put(intent.result);
    body.Put(quint32(intent.count));
    body.Put(quint32(intent.changes.size()));
    for (const auto& [slot, entry] : intent.changes) {
        body.Put(quint32(slot));
        body.Put(entry);
    }
    if (!intent.wholeTexts.empty()) body.PutTexts(intent.wholeTexts);
    return Append(path, RecordBytes(kIntent, body.Bytes()));
}

qint64 AppendLedgerDone(const QString& path, const TaskId& nonce) {
    Out body;
    body.Put(nonce);
    return Append(path, RecordBytes(kDone, body.Bytes()));
}

qint64 LedgerSnapshotBytes(int count) {
    return 56 + qint64(count) * kEntryBytes;
}
