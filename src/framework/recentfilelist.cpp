/*
 * Keeps a bounded list of distinct file paths, newest first, and shortens them for display.
 * ReadList fills the list from a settings store, Add and Remove change it in memory only, and
 * WriteList must be called for the changes to last. SameFilePath decides what counts as a
 * duplicate, both on reading and on adding. Paths are held with forward slashes and turned into
 * the system's form only when stored or shown.
 */
#include "framework/recentfilelist.h"

#include <QDir>
#include <QFileInfo>

#include "framework/profile.h"

namespace {

const QString kEllipsis = QStringLiteral("…");

// A character outside the basic plane takes two QChars; leaving out its low surrogate counts it
// once, the same unit in which CodePoints cuts.
int Length(const QString& text) {
    int surrogates = 0;
    for (const QChar c : text) {
        if (c.isLowSurrogate()) ++surrogates;
    }
    return text.size() - surrogates;
}

// The first count code points of text, or the last count when fromEnd.
QString CodePoints(const QString& text, int count, bool fromEnd) {
    const QList<uint> all = text.toUcs4();
    const QList<uint> part = fromEnd ? all.mid(all.size() - count) : all.mid(0, count);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(part.constData()), part.size());
}

// With maxLength 12, 11 places remain beside the ellipsis: the last 5 characters and the first 6.
// The tail stops growing at 10, so a larger limit lengthens the beginning.
QString AbbreviateName(const QString& name, int maxLength) {
    if (Length(name) <= maxLength) return name;
    if (maxLength <= 1) return CodePoints(name, maxLength, false);
    const int kept = maxLength - 1;
    const int tail = qMin(kept / 2, 10);
    return CodePoints(name, kept - tail, false) + kEllipsis + CodePoints(name, tail, true);
}

QString Normalised(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

bool SameFilePath(const QString& a, const QString& b) {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    constexpr Qt::CaseSensitivity kCase = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity kCase = Qt::CaseSensitive;
#endif
    if (Normalised(a).compare(Normalised(b), kCase) == 0) return true;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    // The canonical path of a file that does not exist is empty; without this check two different
    // missing files would count as the same.
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

QString AbbreviatePath(const QString& path, int maxLength, const QString& home) {
    QString shown = path;
    const QString cleanHome = home.isEmpty() ? QString() : QDir::cleanPath(home);
    if (!cleanHome.isEmpty() && cleanHome != QStringLiteral("/")) {
        // The slash added below keeps a home of /home/user from matching /home/user2.
        if (shown == cleanHome) {
            shown = QStringLiteral("~");
        } else if (shown.startsWith(cleanHome + QLatin1Char('/'))) {
            shown = QLatin1Char('~') + shown.mid(cleanHome.size());
        }
    }
    if (Length(shown) <= maxLength) return shown;

    QStringList parts = shown.split(QLatin1Char('/'));
    const QString name = parts.takeLast();
    if (parts.isEmpty()) return AbbreviateName(name, maxLength);

    // An absolute path keeps its root with the first folder.
    QString head = parts.takeFirst();
    if (head.isEmpty() && !parts.isEmpty()) head = QLatin1Char('/') + parts.takeFirst();
    // Drops one more folder each round, starting with one gone: /srv/a/b/c.txt is tried as
    // /srv/…/b/c.txt, then as /srv/…/c.txt. With no folder after the head, the loop does not run.
    for (int kept = parts.size() - 1; kept >= 0; --kept) {
        QString candidate = head + QLatin1Char('/') + kEllipsis + QLatin1Char('/');
        for (const QString& folder : parts.mid(parts.size() - kept)) {
            candidate += folder + QLatin1Char('/');
        }
        candidate += name;
        if (Length(candidate) <= maxLength) return candidate;
    }
    const QString elided = kEllipsis + QLatin1Char('/') + name;
    if (Length(elided) <= maxLength) return elided;
    return AbbreviateName(name, maxLength);
}

CRecentFileList::CRecentFileList(const QString& section, const QString& entryFormat, int size,
                                 int maxDisplayLength)
    : m_section(section),
      m_entryFormat(entryFormat),
      m_maxSize(size),
      m_maxDisplayLength(maxDisplayLength) {}

void CRecentFileList::ReadList(CSettingsStore& store) {
    m_paths.clear();
    for (int i = 1; i <= m_maxSize; ++i) {
        // Kept in the system's own form, as the user reads it in the settings.
        const QString path =
            QDir::fromNativeSeparators(store.GetProfileString(m_section, m_entryFormat.arg(i)));
        if (path.isEmpty()) continue;
        bool known = false;
        for (const QString& earlier : m_paths) known = known || SameFilePath(earlier, path);
        if (!known) m_paths << path;
    }
}

void CRecentFileList::WriteList(CSettingsStore& store) const {
    for (int i = 1; i <= m_maxSize; ++i) {
        const QString entry = m_entryFormat.arg(i);
        if (i <= m_paths.size()) {
            store.WriteProfileString(m_section, entry, QDir::toNativeSeparators(m_paths[i - 1]));
        } else {
            // With a size of 4 and two paths, values 3 and 4 go, so that removed entries do not
            // come back at the next ReadList.
            store.DeleteProfileValue(m_section, entry);
        }
    }
}

void CRecentFileList::Add(const QString& path) {
    if (path.isEmpty() || m_maxSize <= 0) return;
    for (int i = 0; i < m_paths.size(); ++i) {
        if (SameFilePath(m_paths[i], path)) {
            m_paths.removeAt(i);
            break;
        }
    }
    // Stored as an absolute, cleaned path, so the entry does not depend on a later change of the
    // working folder.
    m_paths.prepend(Normalised(path));
    while (m_paths.size() > m_maxSize) m_paths.removeLast();
}

void CRecentFileList::Remove(int index) {
    if (index >= 0 && index < m_paths.size()) m_paths.removeAt(index);
}

void CRecentFileList::Remove(const QString& path) {
    // A path not found gives -1, which the other Remove ignores.
    Remove(static_cast<int>(m_paths.indexOf(path)));
}

// The index must be within the list, as it is not checked here. Separators are converted last
// because AbbreviatePath splits at forward slashes.
QString CRecentFileList::GetDisplayName(int index) const {
    // In the system's own form: C:\\... on Windows.
    return QDir::toNativeSeparators(
        AbbreviatePath(m_paths[index], m_maxDisplayLength, QDir::homePath()));
}

QStringList CRecentFileList::DisplayNames() const {
    QStringList names;
    for (int i = 0; i < m_paths.size(); ++i) names << GetDisplayName(i);
    return names;
}
