#include "app/quonda.h"

#include <QColorDialog>
#include <QFont>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

#include "app/mainfrm.h"
#include "board/quondaview.h"
#include "framework/fonts.h"
#include "framework/frameworkstrings.h"
#include "framework/hooks.h"
#include "framework/messagebox.h"
#include "framework/profile.h"
#include "store/quondadoc.h"

namespace {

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

}  // namespace

CQuondaApp::CQuondaApp(int& argc, char** argv) : m_qtApp(argc, argv) {
    QApplication::setOrganizationName(QStringLiteral("VELMORIX Quonda ListUp Program"));
    QApplication::setApplicationName(QStringLiteral("Quonda"));
    InstallTranslations();
    InstallFonts();
    InstallFrameworkHooks();
}

// The frame goes first: the board in it stores its settings while the document still exists.
CQuondaApp::~CQuondaApp() {
    m_mainFrame.reset();
    m_document.reset();
    m_settings.reset();
}

void CQuondaApp::InstallTranslations() {
    auto* translator = new QTranslator(&m_qtApp);
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
    }
}

void CQuondaApp::InstallFonts() {
    InstallFontSubstitutions();
    QApplication::setFont(QFont(QStringLiteral("IPAGothic"), 9));
}

void CQuondaApp::InstallFrameworkHooks() {
    FrameworkHookTable& hooks = FrameworkHooks();
    hooks.messageBox = [this](const QString& text, MessageIcon icon, MessageButtons) {
        // Over the modal dialog that asks, when there is one.
        QWidget* owner = QApplication::activeModalWidget();
        QMessageBox box(ToQtIcon(icon), QStringLiteral("Quonda"), text, QMessageBox::Ok,
                        owner != nullptr ? owner : m_mainFrame.get());
        box.exec();
        return IDOK;
    };
    hooks.chooseColor = [this](COLORREF& colour) {
        const QColor chosen = QColorDialog::getColor(
            QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF), m_mainFrame.get());
        if (!chosen.isValid()) return false;
        colour = static_cast<COLORREF>(chosen.red()) | static_cast<COLORREF>(chosen.green()) << 8 |
                 static_cast<COLORREF>(chosen.blue()) << 16;
        return true;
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
    m_settings = std::make_unique<CSettingsStore>(QApplication::organizationName(),
                                                  QApplication::applicationName());
    m_document = std::make_unique<CQuondaDoc>();
    m_document->OnNewDocument();
    m_document->SetTitle(QString::fromUtf8(FrameworkText::kUntitled));
    m_mainFrame = std::make_unique<CMainFrame>();
    auto* view = new CQuondaView(m_document.get(), *m_settings, m_mainFrame.get());
    m_mainFrame->SetActiveView(view);
    m_mainFrame->OnUpdateFrameTitle();
    view->OnInitialUpdate();
    m_mainFrame->show();
    return true;
}

int CQuondaApp::Run() {
    return QApplication::exec();
}
