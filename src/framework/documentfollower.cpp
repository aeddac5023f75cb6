#include "framework/documentfollower.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include "framework/document.h"
#include "framework/filestamp.h"

CDocumentFollower::CDocumentFollower(CDocument& document, std::function<void()> reloaded,
                                     std::function<bool()> mayReload, QObject* parent)
    : QObject(parent),
      m_document(document),
      m_reloaded(std::move(reloaded)),
      m_mayReload(std::move(mayReload)),
      m_watcher(new QFileSystemWatcher(this)),
      m_settle(new QTimer(this)) {
    m_settle->setSingleShot(true);
    m_settle->setInterval(m_settleMs);
    connect(m_settle, &QTimer::timeout, this, &CDocumentFollower::Check);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &CDocumentFollower::OnEvent);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &CDocumentFollower::OnEvent);
}

CDocumentFollower::~CDocumentFollower() = default;

void CDocumentFollower::Follow() {
    const QString path = m_document.GetPathName();
    if (path == m_path) return;
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    if (!watched.isEmpty()) m_watcher->removePaths(watched);
    m_settle->stop();
    m_waits = 0;
    m_path = path;
    if (m_path.isEmpty()) return;
    // The folder tells of a file made, deleted or renamed over; the file of a write in place.
    const QString folder = QFileInfo(m_path).absolutePath();
    m_watcher->addPath(folder);
    if (QFileInfo::exists(m_path)) m_watcher->addPath(m_path);
}

void CDocumentFollower::SetSettleInterval(int milliseconds) {
    m_settleMs = milliseconds;
    m_settle->setInterval(milliseconds);
}

bool CDocumentFollower::CheckPending() const {
    return m_settle->isActive();
}

void CDocumentFollower::OnEvent() {
    // A file replaced is no longer the one watched: watch the one there now.
    if (!m_path.isEmpty() && !m_watcher->files().contains(m_path) && QFileInfo::exists(m_path)) {
        m_watcher->addPath(m_path);
    }
    // Every event of a burst starts the wait again: the file is looked at once it has settled.
    m_settle->start();
}

void CDocumentFollower::CheckAgainLater() {
    m_settle->start();
}

void CDocumentFollower::Check() {
    if (m_path.isEmpty() || m_path != m_document.GetPathName()) return;
    if (!m_watcher->files().contains(m_path) && QFileInfo::exists(m_path)) {
        m_watcher->addPath(m_path);
    }
    const FileStamp recorded = m_document.GetFileStamp();
    const FileStamp now = StampOfPath(m_path);
    if (now == recorded) {
        // Nothing new, or the document's own save.
        m_waits = 0;
        return;
    }
    if (!now.exists) {
        if (!recorded.exists) return;
        if (++m_waits < kPatience) return CheckAgainLater();
        // Gone for good: the tasks now live only here.
        m_waits = 0;
        m_document.SetModifiedFlag(true);
        return;
    }
    // Unsaved work is never replaced: its next save finds the change and asks.
    if (m_document.IsModified()) {
        m_waits = 0;
        return;
    }
    if (!m_mayReload()) return CheckAgainLater();
    const bool patient = ++m_waits < kPatience;
    // Most likely a file being written: an empty list is taken only once it stays empty.
    if (now.size == 0 && patient) return CheckAgainLater();
    if (!m_document.ReloadFromFile()) {
        if (patient) return CheckAgainLater();
        // Damaged for good: the table here is the last that could be read, and is not what is
        // on disk now, so closing asks and a save asks before it writes.
        m_waits = 0;
        m_document.SetModifiedFlag(true);
        return;
    }
    m_waits = 0;
    m_reloaded();
}
