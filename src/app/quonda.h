// CQuondaApp: the program's application object. Sets up the Qt side (Japanese translations,
// fonts, the real dialogs behind the framework's seams), starts the program with its document
// template, menu commands and desktop integration, and shows the About box.
#pragma once

#include <QString>
#include <memory>

#include "framework/winapp.h"

struct FrameworkHookTable;
class CDocument;
class FileReadAhead;
class ListReminders;
class CMainFrame;
class DesktopNotifier;
class SyncStarter;
class WindowSync;
class CSettingsStore;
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
    // Closing waits for a last sync of changes the server has not had, a few seconds at most;
    // a second close does not wait.
    void OnCloseMainFrame() override;

    // The sync of the open list with its server; null before the main window is up, and while
    // no list of this run has been linked (the sync is not loaded then).
    WindowSync* GetListSync() const;
    // The reminders of the open list; null before the main window is up.
    ListReminders* GetListReminders() const { return m_reminders.get(); }

protected:
    void BindCommands(CFrameMenu& menu) override;
    // What tells the reminders: the system's own notifier.
    virtual DesktopNotifier* NewNotifier();
    // The sync of frame's list, made the first time a list is linked; null when it cannot be
    // (why says so). The program's loads the sync's module.
    virtual std::unique_ptr<WindowSync> NewListSync(CMainFrame& frame, CSettingsStore& settings,
                                                    QString* why);

private:
    void InstallFrameworkHooks();
    void CloseAfterSync();

    std::unique_ptr<QThread> m_registration;
    std::unique_ptr<SyncStarter> m_sync;
    std::unique_ptr<ListReminders> m_reminders;
    // The seams as they were before the real dialogs went in; put back when the object goes,
    // so that nothing in the process calls into it afterwards.
    std::unique_ptr<FrameworkHookTable> m_hooksBefore;
    // Read with the board's settings when the window is made, loaded at its first update.
    QString m_lastPath;
    // The last file read ahead while the window is made, when the program starts with it.
    bool m_startsUntitled = false;
    std::unique_ptr<FileReadAhead> m_lastRead;
};

// The file the last run ended with, as the settings keep it.
QString StoredLastFile(CSettingsStore& settings);
// Loads lastPath, the file the last run ended with, into document, the untitled one the program
// starts with; a document that has a file already is left alone. A file that is
// there but cannot be read leaves the document untitled, so that the next change cannot write
// over it; a missing one still names the document, and the next change creates it again.
void ReopenLastFile(CDocument& document, const QString& lastPath);
// The same with lastPath already read ahead (or still being read) by read.
void ReopenLastFile(CDocument& document, FileReadAhead& read);

// Loads Qt's own Japanese translation (qtbase_ja.qm from Qt's translations folder) into
// translator; false when it is not there.
bool LoadQtTranslation(QTranslator& translator);
