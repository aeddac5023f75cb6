#include "app/quonda.h"

#include <QFont>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

#include "app/mainfrm.h"
#include "framework/fonts.h"
#include "framework/frameworkstrings.h"
#include "framework/hooks.h"
#include "framework/messagebox.h"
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

CQuondaApp::~CQuondaApp() {
    m_mainFrame.reset();
    m_document.reset();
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
    hooks.waitCursor = [](bool busy) {
        if (busy) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
    };
}

bool CQuondaApp::InitInstance() {
    m_document = std::make_unique<CQuondaDoc>();
    m_document->OnNewDocument();
    m_document->SetTitle(QString::fromUtf8(FrameworkText::kUntitled));
    m_mainFrame = std::make_unique<CMainFrame>();
    m_mainFrame->UpdateCaption(m_document->GetTitle());
    m_mainFrame->show();
    return true;
}

int CQuondaApp::Run() {
    return QApplication::exec();
}
