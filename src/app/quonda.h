// CQuondaApp: the one application object. Sets up the Qt application (Japanese translations,
// fonts, the framework's hooks), then owns the document and the main frame for the whole run.
#pragma once

#include <QApplication>
#include <memory>

class CMainFrame;
class CQuondaDoc;
class CSettingsStore;

class CQuondaApp {
public:
    CQuondaApp(int& argc, char** argv);
    ~CQuondaApp();

    // Creates the document, the main frame and the board in it, prepares the board for the
    // document and shows the frame; false when start-up failed.
    bool InitInstance();
    int Run();

    CQuondaDoc* GetDocument() const { return m_document.get(); }
    CMainFrame* GetMainWnd() const { return m_mainFrame.get(); }

private:
    void InstallTranslations();
    void InstallFonts();
    void InstallFrameworkHooks();

    QApplication m_qtApp;
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<CQuondaDoc> m_document;
    std::unique_ptr<CMainFrame> m_mainFrame;
};
