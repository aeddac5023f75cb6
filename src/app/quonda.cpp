#include "app/quonda.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <utility>
#include <vector>

#include "app/aboutdlg.h"
#include "desktop/desktopintegration.h"
#include "app/listreminders.h"
#include "app/mainfrm.h"
#include "app/syncmodule.h"
#include "app/syncstarter.h"
#include "board/boardhistory.h"
#include "board/quondaview.h"
#include "desktop/desktopregistration.h"
#include "framework/colorref.h"
#include "framework/doctemplatelogic.h"
#include "framework/document.h"
#include "framework/fonts.h"
#include "framework/frameworkstrings.h"
#include "framework/hooks.h"
#include "framework/menu.h"
#include "framework/messagebox.h"
#include "framework/profile.h"
#include "programtext.h"
#include "remind/desktopnotifier.h"
#include "resource.h"
#include "settingstable.h"
#include "store/quondadoc.h"

namespace {

constexpr int kRegistrationDelayMs = 1000;
// The notification service is asked for once the window is up, so that a slow session bus
// does not hold back the first paint.
constexpr int kRemindersStartDelayMs = 300;

QMessageBox::Icon ToQtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::Stop:
            return QMessageBox::Critical;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Question:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Undo or redo: runs on the board, enabled while its history has a step that way, and says
// which one ("元に戻す(U): 終了"); the template's text when there is none.
template <typename ViewOf>
void BindHistoryCommand(CFrameMenu& menu, int id, const char* itemFormat, ViewOf view,
                        void (CQuondaView::*run)(), bool (BoardHistory::*can)() const,
                        QString (BoardHistory::*caption)() const) {
    menu.OnCommand(id, [view, run] {
        if (CQuondaView* board = view()) (board->*run)();
    });
    menu.OnUpdateCommand(id, [view, itemFormat, can, caption](CCmdUI& ui) {
        const CQuondaView* board = view();
        ui.enabled = board != nullptr && (board->History().*can)();
        if (ui.enabled) {
            ui.text = ProgramText::Tr(itemFormat).arg((board->History().*caption)());
        }
    });
}

}  // namespace

QString StoredLastFile(CSettingsStore& settings) {
    return QDir::fromNativeSeparators(ProgramSettings::Read(settings, ProgramSettings::kLastFile));
}

namespace {

// Reopening the last file, with open the step that reads it into document.
template <typename Open>
void Reopen(CDocument& document, const QString& last, Open open) {
    if (last.isEmpty() || !document.GetPathName().isEmpty()) return;
    if (!open() && QFileInfo::exists(last)) return;
    document.SetPathName(last);
    // The title is the path as the user reads it: on Windows with its own separators.
    document.SetTitle(QDir::toNativeSeparators(last));
}

}  // namespace

void ReopenLastFile(CDocument& document, const QString& last) {
    Reopen(document, last, [&] { return document.OnOpenDocument(last); });
}

void ReopenLastFile(CDocument& document, FileReadAhead& read) {
    Reopen(document, read.Path(), [&] { return document.OnOpenDocument(read); });
}

bool LoadQtTranslation(QTranslator& translator) {
    return translator.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                           QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

CQuondaApp::CQuondaApp() = default;

CQuondaApp::~CQuondaApp() {
    if (m_hooksBefore != nullptr) FrameworkHooks() = *m_hooksBefore;
}

bool CQuondaApp::InitApplication() {
    auto* translator = new QTranslator(qApp);
    if (LoadQtTranslation(*translator)) QCoreApplication::installTranslator(translator);
    InstallFontSubstitutions();
    InstallProgramFont();
    // The program ends when its main window has closed its document, not when a window shuts.
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QStringLiteral("quonda"));
    InstallFrameworkHooks();
    return true;
}

void CQuondaApp::InstallFrameworkHooks() {
    FrameworkHookTable& hooks = FrameworkHooks();
    if (m_hooksBefore == nullptr) m_hooksBefore = std::make_unique<FrameworkHookTable>(hooks);
    hooks.messageBox = [this](const QString& text, MessageIcon icon, MessageButtons buttons) {
        // Over the modal dialog that asks, when there is one; free while the main window is not
        // up yet.
        QWidget* owner = QApplication::activeModalWidget();
        if (owner == nullptr && GetMainWnd() != nullptr && GetMainWnd()->isVisible()) {
            owner = GetMainWnd();
        }
        QMessageBox box(ToQtIcon(icon), GetAppName(), text, QMessageBox::NoButton, owner);
        if (buttons == MessageButtons::Ok) {
            box.addButton(QMessageBox::Ok);
            box.exec();
            return IDOK;
        }
        // Each button with the result it stands for; the last one is what Esc presses.
        std::vector<std::pair<QPushButton*, int>> answers;
        auto add = [&](const char* caption, QMessageBox::ButtonRole role, int result) {
            answers.emplace_back(box.addButton(FrameworkText::Tr(caption), role), result);
        };
        if (buttons == MessageButtons::OverwriteReloadSaveAsCancel) {
            add(FrameworkText::kOverwriteButton, QMessageBox::DestructiveRole, IDOVERWRITE);
            add(FrameworkText::kReloadButton, QMessageBox::ResetRole, IDRELOAD);
            add(FrameworkText::kSaveAsButton, QMessageBox::AcceptRole, IDSAVEAS);
        } else {
            add(FrameworkText::kYesButton, QMessageBox::YesRole, IDYES);
            add(FrameworkText::kNoButton, QMessageBox::NoRole, IDNO);
        }
        add(FrameworkText::kCancelButton, QMessageBox::RejectRole, IDCANCEL);
        // Enter keeps the work: yes to saving it, or saving this version elsewhere.
        box.setDefaultButton(buttons == MessageButtons::OverwriteReloadSaveAsCancel
                                 ? answers[2].first
                                 : answers[0].first);
        box.setEscapeButton(answers.back().first);
        box.exec();
        for (const auto& [button, result] : answers) {
            if (box.clickedButton() == button) return result;
        }
        return IDCANCEL;
    };
    hooks.chooseColor = [this](COLORREF& colour) {
        const QColor chosen = QColorDialog::getColor(QColorFromColorRef(colour), GetMainWnd());
        if (!chosen.isValid()) return false;
        colour = ColorRefFromQColor(chosen);
        return true;
    };
    hooks.chooseFile = [this](FileDialogKind kind, const QString& initialPath) {
        const bool open = kind == FileDialogKind::Open;
        // Qt's own dialog, which speaks the translation loaded above.
        QFileDialog dialog(GetMainWnd(), FrameworkText::Tr(open ? FrameworkText::kOpenFileTitle
                                                                : FrameworkText::kSaveFileTitle));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        if (const CSingleDocTemplate* docTemplate = GetDocTemplate()) {
            dialog.setNameFilters(docTemplate->Strings().FileDialogFilters());
            QString suffix = docTemplate->Strings().GetDocString(DocStringIndex::filterExt);
            if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
            dialog.setDefaultSuffix(suffix);
        }
        if (!initialPath.isEmpty()) dialog.selectFile(initialPath);
        if (dialog.exec() != QDialog::Accepted) return QString();
        return dialog.selectedFiles().value(0);
    };
    hooks.waitCursor = [](bool busy) {
        if (busy) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
    };
}

bool CQuondaApp::InitInstance() {
    // Common controls, OLE, control hosting and the shell's DDE have nothing to set up here.
    SetRegistryKey(QString::fromUtf8(ProgramSettings::kOrganisation));
    LoadStdProfileSettings(QString::fromUtf8(ProgramSettings::kRecentFiles.section),
                           QString::fromUtf8(ProgramSettings::kRecentFiles.keyFormat),
                           ProgramSettings::kRecentFiles.size);

    auto docTemplate = std::make_unique<CSingleDocTemplate>(
        IDR_MAINFRAME, [] { return std::make_unique<CQuondaDoc>(); },
        [this] { return new CMainFrame(*GetSettings()); },
        [this](CDocument* document, CFrameWnd* frame) -> CFormView* {
            m_lastPath = StoredLastFile(*GetSettings());
            // Read while the window is made; taken over at the board's first update.
            if (m_startsUntitled && !m_lastPath.isEmpty())
                m_lastRead = document->ReadAhead(m_lastPath);
            auto* view = new CQuondaView(static_cast<CQuondaDoc*>(document), *GetSettings(), frame);
            view->SetStartLastFile(m_lastPath);
            return view;
        });
    // Only into the document the program starts with: a later New or Open, or a file named on
    // the command line, is what the user asked for.
    docTemplate->SetFirstUpdateHandler([this](CDocument* document) {
        if (m_lastRead != nullptr && m_lastRead->Path() == m_lastPath) {
            ReopenLastFile(*document, *m_lastRead);
        } else {
            ReopenLastFile(*document, m_lastPath);
        }
        m_lastRead.reset();
    });
    AddDocTemplate(std::move(docTemplate));

    RegisterShellFileTypes();

    const CCommandLineInfo command = ParseCommandLine(m_commandLine);
    m_startsUntitled = command.m_nShellCommand == CCommandLineInfo::FileNew;
    const bool started = ProcessShellCommand(command);
    m_startsUntitled = false;
    // A read the start did not take (its window could not be made) has nothing to go to.
    m_lastRead.reset();
    if (!started) return false;
    m_pMainWnd->show();
    m_pMainWnd->update();
    m_pMainWnd->DragAcceptFiles();
    m_sync = std::make_unique<SyncStarter>(
        *static_cast<CMainFrame*>(m_pMainWnd), *GetSettings(),
        [this](CMainFrame& frame, CSettingsStore& settings, QString* why) {
            return NewListSync(frame, settings, why);
        });
    m_sync->Look();
    m_reminders =
        std::make_unique<ListReminders>(*static_cast<CMainFrame*>(m_pMainWnd), *GetSettings(),
                                        NewNotifier());
    QTimer::singleShot(kRemindersStartDelayMs, m_reminders.get(), [reminders = m_reminders.get()] {
        reminders->Start();
        reminders->Replan();
    });
    return true;
}

DesktopNotifier* CQuondaApp::NewNotifier() {
    return NewDesktopNotifier();
}

std::unique_ptr<WindowSync> CQuondaApp::NewListSync(CMainFrame& frame, CSettingsStore& settings,
                                                    QString* why) {
    return ::NewListSync(frame, settings, why);
}

WindowSync* CQuondaApp::GetListSync() const {
    return m_sync != nullptr ? m_sync->Loaded() : nullptr;
}

void CQuondaApp::OnCloseMainFrame() {
    if (m_sync != nullptr && m_sync->IsClosing()) {
        m_sync->CloseNow();
        return;
    }
    // A list with unsaved work is asked about first; its tasks reach the server at the next
    // sync, once they are in the file.
    const CDocument* doc = GetDocument();
    if (m_sync != nullptr && doc != nullptr && !doc->IsModified() &&
        m_sync->SyncBeforeClose([this] { CloseAfterSync(); })) {
        // Nothing more for the window to do but wait; it shows why in its caption.
        if (GetMainWnd() != nullptr) GetMainWnd()->setEnabled(false);
        return;
    }
    if (m_sync != nullptr) m_sync->Abandon();
    CWinApp::OnCloseMainFrame();
}

void CQuondaApp::CloseAfterSync() {
    CWinApp::OnCloseMainFrame();
    // The user kept the window after all (a save the sync made failed, and its question).
    if (GetMainWnd() != nullptr) GetMainWnd()->setEnabled(true);
}

int CQuondaApp::ExitInstance() {
    m_lastRead.reset();
    m_sync.reset();
    m_reminders.reset();
    const int code = CWinApp::ExitInstance();
    if (m_registration != nullptr) {
        m_registration->wait();
        m_registration.reset();
    }
    return code;
}

void CQuondaApp::RegisterShellFileTypes() {
    // Once the window is up: the files and tools it may touch must not hold back the first
    // paint, on a machine of few cores above all.
    QTimer::singleShot(kRegistrationDelayMs, qApp, [this] {
        const QString program = QCoreApplication::applicationFilePath();
        m_registration.reset(QThread::create([program] { RegisterForCurrentUser(program); }));
        m_registration->start(QThread::LowPriority);
    });
}

void CQuondaApp::BindCommands(CFrameMenu& menu) {
    CWinApp::BindCommands(menu);
    menu.OnCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    menu.OnCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    menu.OnCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    // The board's own commands, while it is the main window's view.
    auto view = [this] {
        return GetMainWnd() != nullptr ? qobject_cast<CQuondaView*>(GetMainWnd()->GetActiveView())
                                       : nullptr;
    };
    menu.OnCommand(ID_OPEN_COLOR, [view] {
        if (CQuondaView* board = view()) board->OnOpenColor();
    });
    menu.OnCommand(ID_DONE_COLOR, [view] {
        if (CQuondaView* board = view()) board->OnDoneColor();
    });
    // The board's two lists are its panes.
    menu.OnCommand(ID_NEXT_PANE, [view] {
        if (CQuondaView* board = view()) board->OnNextPane();
    });
    menu.OnCommand(ID_PREV_PANE, [view] {
        if (CQuondaView* board = view()) board->OnPrevPane();
    });
    // Copy and paste of tasks on the board; in a text field their keys are the field's own.
    const std::pair<int, std::pair<void (CQuondaView::*)(), bool (CQuondaView::*)() const>>
        clipboard[] = {{ID_EDIT_COPY, {&CQuondaView::OnEditCopy, &CQuondaView::CanCopy}},
                       {ID_EDIT_PASTE, {&CQuondaView::OnEditPaste, &CQuondaView::CanPaste}}};
    for (const auto& [id, command] : clipboard) {
        const auto [run, can] = command;
        menu.OnCommand(id, [view, run = run] {
            if (CQuondaView* board = view()) (board->*run)();
        });
        menu.OnUpdateCommand(id, [view, can = can](CCmdUI& ui) {
            const CQuondaView* board = view();
            ui.enabled = board != nullptr && (board->*can)();
        });
    }
    BindHistoryCommand(menu, ID_EDIT_UNDO, ProgramText::kUndoItem, view, &CQuondaView::OnEditUndo,
                       &BoardHistory::CanUndo, &BoardHistory::UndoCaption);
    BindHistoryCommand(menu, ID_EDIT_REDO, ProgramText::kRedoItem, view, &CQuondaView::OnEditRedo,
                       &BoardHistory::CanRedo, &BoardHistory::RedoCaption);
}

void CQuondaApp::OnAppAbout() {
    CAboutDlg dlg(GetMainWnd());
    dlg.DoModal();
}
