/*
 * Carries the program from start-up to exit and ties the document template, the settings, the
 * recent-file list and the File menu together. AfxWinMain runs the two initialisation steps and
 * then the event loop; the template's handlers bring new frames and recent paths back to the
 * application object. The first frame becomes the main window and gets its close handler and menu
 * commands at that moment, so the recent-file list must be loaded before a frame is made. Opening
 * ends in OpenDocumentFile, and closing the main window ends in OnCloseMainFrame.
 */
#include "framework/winapp.h"

#include <QCoreApplication>
#include <QThread>

#include "framework/deferredicons.h"
#include "framework/document.h"
#include "framework/framewnd.h"
#include "framework/frameworkids.h"
#include "framework/hooks.h"
#include "framework/menu.h"
#include "framework/profile.h"
#include "framework/recentfilelist.h"
#include "framework/stringtable.h"

namespace {

CWinApp* g_app = nullptr;

constexpr int kRecentDisplayLength = 30;

}  // namespace

CWinApp* AfxGetApp() {
    return g_app;
}

CWinApp::CWinApp() {
    g_app = this;
}

CWinApp::~CWinApp() {
    // Released by hand before g_app is cleared, so that AfxGetApp still answers while the template
    // is being destroyed.
    m_template.reset();
    // A later application object may have taken the pointer over; destroying the earlier one must
    // not clear it.
    if (g_app == this) g_app = nullptr;
}

QString CWinApp::GetAppName() const {
    return LoadResourceString(AFX_IDS_APP_TITLE);
}

int AfxWinMain(CWinApp& app) {
    app.m_commandLine = QCoreApplication::arguments().mid(1);
    // Before any window: the first menu bar would otherwise read its extension icon at once.
    InstallDeferredIconStyle();
    // When InitApplication fails, InitInstance is not run. ExitInstance still closes whatever was
    // set up by then, but its result is dropped and the exit code is 1.
    if (!app.InitApplication() || !app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    return app.Run();
}

int CWinApp::Run() {
    // The value given to exit() is ignored; the program's exit code is what ExitInstance returns.
    QCoreApplication::exec();
    return ExitInstance();
}

int CWinApp::ExitInstance() {
    if (m_template != nullptr) m_template->CloseAllDocuments();
    m_pMainWnd = nullptr;
    // The closed frame is deleted here at the latest, while the Qt application still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Written after the documents have closed, so that paths added up to then are kept, and before
    // m_settings is released, since the list goes into that store.
    if (m_recentFiles != nullptr && m_settings != nullptr) m_recentFiles->WriteList(*m_settings);
    m_settings.reset();
    return 0;
}

std::unique_ptr<CSettingsStore> CWinApp::CreateSettingsStore(const QString& organisation,
                                                             const QString& application) {
    return std::make_unique<CSettingsStore>(organisation, application);
}

void CWinApp::SetRegistryKey(const QString& key) {
    // GetAppName reads the registered string table, so the resources must be registered before
    // this call; otherwise the store gets an empty application name.
    m_settings = CreateSettingsStore(key, GetAppName());
}

int CWinApp::GetProfileInt(const QString& section, const QString& name, int defaultValue) {
    return m_settings != nullptr ? m_settings->GetProfileInt(section, name, defaultValue)
                                 : defaultValue;
}

QString CWinApp::GetProfileString(const QString& section, const QString& name,
                                  const QString& defaultValue) {
    return m_settings != nullptr ? m_settings->GetProfileString(section, name, defaultValue)
                                 : defaultValue;
}

void CWinApp::WriteProfileInt(const QString& section, const QString& name, int value) {
    if (m_settings != nullptr) m_settings->WriteProfileInt(section, name, value);
}

void CWinApp::WriteProfileString(const QString& section, const QString& name,
                                 const QString& value) {
    if (m_settings != nullptr) m_settings->WriteProfileString(section, name, value);
}

void CWinApp::LoadStdProfileSettings(const QString& section, const QString& entryFormat,
                                     int maxFiles) {
    m_recentFiles =
        std::make_unique<CRecentFileList>(section, entryFormat, maxFiles, kRecentDisplayLength);
    // Without a store the list is made but not read, so SetRegistryKey has to come first.
    if (m_settings != nullptr) m_recentFiles->ReadList(*m_settings);
}

void CWinApp::AddToRecentFileList(const QString& path) {
    if (m_recentFiles != nullptr) m_recentFiles->Add(path);
}

void CWinApp::AddDocTemplate(std::unique_ptr<CSingleDocTemplate> docTemplate) {
    // An earlier template is destroyed here. The new one must not be null, as the next lines use
    // it at once.
    m_template = std::move(docTemplate);
    m_template->SetFrameCreatedHandler([this](CFrameWnd* frame) { OnFrameCreated(frame); });
    m_template->SetRecentFileHandler([this](const QString& path) { AddToRecentFileList(path); });
}

CDocument* CWinApp::GetDocument() const {
    return m_template != nullptr ? m_template->GetDocument() : nullptr;
}

void CWinApp::OnFrameCreated(CFrameWnd* frame) {
    // While a main window is set, a further frame gets no handlers or commands from here.
    // CloseAllDocuments clears the pointer, and a later frame can then take its place.
    if (m_pMainWnd != nullptr) return;
    m_pMainWnd = frame;
    frame->SetMainWindowHandlers(
        [this, frame] {
            // Once the pointer has been cleared or names another frame, this frame's close must
            // not run the exit sequence again.
            if (m_pMainWnd != frame) return false;
            OnCloseMainFrame();
            return true;
        },
        [this](const QString& path) { return OpenDocumentFile(path); });
    if (CFrameMenu* menu = frame->GetMenu()) BindCommands(*menu);
}

void CWinApp::BindCommands(CFrameMenu& menu) {
    menu.SetRecentFileList(m_recentFiles.get());
    menu.OnCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    menu.OnCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    const int recentCount = m_recentFiles != nullptr ? m_recentFiles->GetMaxSize() : 0;
    for (int i = 0; i < recentCount; ++i) {
        // OnOpenRecentFile subtracts the same base: the third entry is bound as ID_FILE_MRU_FILE1
        // + 2 and comes back as index 2. The loop covers the list's full capacity rather than its
        // present entries, because the list can grow after this binding.
        const int id = ID_FILE_MRU_FILE1 + i;
        menu.OnCommand(id, [this, id] { OnOpenRecentFile(id); });
    }
    menu.OnCommand(ID_APP_EXIT, [this] { OnAppExit(); });
}

bool CWinApp::ProcessShellCommand(const CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
        case CCommandLineInfo::FileNew:
            OnFileNew();
            // OnFileNew returns nothing, so success is judged by what it left behind: both a main
            // window and a document.
            return m_pMainWnd != nullptr && GetDocument() != nullptr;
        case CCommandLineInfo::FileOpen:
            return OpenDocumentFile(info.m_strFileName) == OpenResult::Opened;
    }
    return false;
}

OpenResult CWinApp::OpenDocumentFile(const QString& path) {
    if (m_template == nullptr) return OpenResult::Failed;
    const OpenResult result = m_template->OpenDocumentFile(path);
    // A frame that the first attempt made and then took away again is no main window.
    if (m_template->GetFrame() == nullptr) m_pMainWnd = nullptr;
    return result;
}

void CWinApp::OnFileNew() {
    OpenDocumentFile(QString());
}

void CWinApp::OnFileOpen() {
    if (m_template == nullptr) return;
    const QString path = m_template->PromptFileName(FileDialogKind::Open, QString());
    if (!path.isEmpty()) OpenDocumentFile(path);
}

void CWinApp::OnFileSave() {
    if (m_template != nullptr) m_template->DoFileSave();
}

void CWinApp::OnFileSaveAs() {
    if (m_template != nullptr) m_template->DoSave(QString());
}

void CWinApp::OnOpenRecentFile(int id) {
    const int index = id - ID_FILE_MRU_FILE1;
    // Commands are bound up to the list's capacity, so an id may lie beyond the entries it holds
    // now.
    if (m_recentFiles == nullptr || index < 0 || index >= m_recentFiles->GetSize()) return;
    const QString path = (*m_recentFiles)[index];
    if (OpenDocumentFile(path) != OpenResult::Failed) return;
    // By its path: a Save As before the open may have moved it down the list.
    m_recentFiles->Remove(path);
}

void CWinApp::OnAppExit() {
    if (m_pMainWnd != nullptr) m_pMainWnd->close();
}

void CWinApp::OnCloseMainFrame() {
    if (!SaveAllModified()) return;
    CloseAllDocuments();
    // Only a running loop may be told to end: told before it runs, it would return at once,
    // and so would every modal dialog's loop.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

bool CWinApp::SaveAllModified() {
    // With no template there is nothing to save, so closing may go on.
    return m_template == nullptr || m_template->SaveModified();
}

void CWinApp::CloseAllDocuments() {
    if (m_template != nullptr) m_template->CloseAllDocuments();
    m_pMainWnd = nullptr;
}
