// CQuondaApp: the program's application object. Sets up the Qt side (Japanese translations,
// fonts, the real dialogs behind the framework's seams), starts the program with its document
// template, menu commands and desktop integration, and shows the About box.
#pragma once

#include <memory>

#include "framework/winapp.h"

class QThread;
class QTranslator;

class CQuondaApp : public CWinApp {
public:
    CQuondaApp();
    ~CQuondaApp() override;

    bool InitApplication() override;
    bool InitInstance() override;
    int ExitInstance() override;

    // Help > About: the About box, modal.
    void OnAppAbout();
    // Makes the task-file type known to the desktop, in the background a second after start-up:
    // the window does not wait for it, and ExitInstance does.
    void RegisterShellFileTypes() override;

protected:
    void BindCommands(CFrameMenu& menu) override;

private:
    void InstallFrameworkHooks();

    std::unique_ptr<QThread> m_registration;
};

// Loads Qt's own Japanese translation (qtbase_ja.qm from Qt's translations folder) into
// translator; false when it is not there.
bool LoadQtTranslation(QTranslator& translator);
