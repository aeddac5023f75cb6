/*
 * Follows the open file and passes requests on to the real sync once m_make has made it. Until
 * then a title change leads through Look and a zero timer to LookNow, which loads the sync only
 * for a file with a stored link; the settings command loads it for a file without one as well.
 * After a failed load m_sync stays null, so the next look or settings command tries again.
 */
#include "app/syncstarter.h"

#include <QLoggingCategory>
#include <QTimer>

#include "app/mainfrm.h"
#include "framework/document.h"
#include "framework/menu.h"
#include "programtext.h"
#include "resource.h"
#include "sync/synclink.h"

namespace {

Q_LOGGING_CATEGORY(lcSync, "quonda.sync", QtCriticalMsg)

}  // namespace

SyncStarter::SyncStarter(CMainFrame& frame, CSettingsStore& settings, Maker make)
    : m_frame(&frame), m_settings(settings), m_make(std::move(make)) {
    frame.SetTitleHandler([starter = QPointer<SyncStarter>(this)] {
        // A title change with the same path as the last look asks for nothing.
        if (starter && starter->CurrentPath() != starter->m_path) starter->Look();
    });
    UpdateCommands();
}

SyncStarter::~SyncStarter() {
    // The loaded sync has taken the frame's handler over and lets it go itself.
    if (!m_sync && m_frame) m_frame->SetTitleHandler(nullptr);
    m_sync.reset();
}

QString SyncStarter::CurrentPath() const {
    if (!m_frame || m_frame->IsDestroyed()) return QString();
    const CDocument* doc = m_frame->GetActiveDocument();
    return doc != nullptr ? doc->GetPathName() : QString();
}

void SyncStarter::Look() {
    if (m_sync) {
        m_sync->Look();
        return;
    }
    // Calls made before the timer fires share its one look.
    if (m_lookPosted) return;
    m_lookPosted = true;
    // The path is given after the file has been read: look once the open is over.
    QTimer::singleShot(0, this, [this] {
        m_lookPosted = false;
        LookNow();
    });
}

void SyncStarter::LookNow() {
    // A look posted before the settings command loaded the sync arrives here too.
    if (m_sync) {
        m_sync->LookNow();
        return;
    }
    m_path = CurrentPath();
    UpdateCommands();
    if (!m_path.isEmpty() && LoadSyncLink(m_path) && Load()) m_sync->LookNow();
}

bool SyncStarter::Load() {
    if (!m_frame || m_frame->IsDestroyed()) return false;
    QString why;
    m_sync = m_make(*m_frame, m_settings, &why);
    if (m_sync) return true;
    qCWarning(lcSync) << "the sync could not be loaded:" << why;
    m_frame->SetCaptionNote(ProgramText::Tr(ProgramText::kSyncFailedNote));
    return false;
}

void SyncStarter::UpdateCommands() {
    if (!m_frame || m_frame->GetMenu() == nullptr) return;
    CFrameMenu* menu = m_frame->GetMenu();
    // A link belongs to a file: an untitled list has nothing to link.
    menu->OnCommand(
        ID_SYNC_SETTINGS, m_path.isEmpty() ? CFrameMenu::Handler() : [this] { OnSyncSettings(); });
    menu->OnCommand(ID_SYNC_NOW, CFrameMenu::Handler());
    menu->UpdateCommandUI();
}

void SyncStarter::OnSyncSettings() {
    if (m_sync) {
        m_sync->OnSyncSettings();
    } else if (Load()) {
        // The new sync looks at the open list first, since its settings command works on that
        // list.
        m_sync->LookNow();
        m_sync->OnSyncSettings();
    }
}

// False without a loaded sync: close is then neither kept nor called, and closing is left to the
// caller.
bool SyncStarter::SyncBeforeClose(std::function<void()> close) {
    return m_sync && m_sync->SyncBeforeClose(std::move(close));
}

bool SyncStarter::IsClosing() const {
    return m_sync && m_sync->IsClosing();
}

void SyncStarter::CloseNow() {
    if (m_sync) m_sync->CloseNow();
}

void SyncStarter::Abandon() {
    if (m_sync) m_sync->Abandon();
}
