// CWinApp: the application object's framework half. It names the settings root, keeps the
// recent-file list, owns the document template, carries out the command line, serves the File
// menu (New, Open, Save, Save As, recent files, exit) and closes the program in order: the main
// window, the document, then the recent-file list.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "framework/doctemplate.h"

class CFrameMenu;
class CFrameWnd;
class CRecentFileList;
class CSettingsStore;
struct CCommandLineInfo;

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // What the real program sets up before InitInstance (translations, fonts, the real dialogs
    // behind the framework's seams); tests leave it out.
    virtual bool InitApplication() { return true; }
    // The start-up sequence; false ends the program.
    virtual bool InitInstance() { return true; }
    // The event loop, then ExitInstance; returns the program's exit code.
    int Run();
    // Closes what is still open, writes the recent-file list and lets go of the settings.
    virtual int ExitInstance();

    // The arguments after the program's name.
    QStringList m_commandLine;

    // The settings root: organisation key, application title.
    void SetRegistryKey(const QString& key);
    CSettingsStore* GetSettings() const { return m_settings.get(); }
    int GetProfileInt(const QString& section, const QString& name, int defaultValue);
    QString GetProfileString(const QString& section, const QString& name,
                             const QString& defaultValue = QString());
    void WriteProfileInt(const QString& section, const QString& name, int value);
    void WriteProfileString(const QString& section, const QString& name, const QString& value);

    // Reads the recent-file list of maxFiles entries from the settings. The keys are the
    // program's, so that every key it stores is in its own table: entry n is kept as
    // entryFormat.arg(n) in section.
    void LoadStdProfileSettings(const QString& section, const QString& entryFormat, int maxFiles);
    CRecentFileList* GetRecentFileList() const { return m_recentFiles.get(); }
    void AddToRecentFileList(const QString& path);

    void AddDocTemplate(std::unique_ptr<CSingleDocTemplate> docTemplate);
    CSingleDocTemplate* GetDocTemplate() const { return m_template.get(); }
    // The document, null while there is none.
    CDocument* GetDocument() const;
    CFrameWnd* GetMainWnd() const { return m_pMainWnd; }

    // A new document, or the file named, as the command line asks; false when the program
    // cannot go on.
    bool ProcessShellCommand(const CCommandLineInfo& info);
    // Opens path in place of the current document.
    OpenResult OpenDocumentFile(const QString& path);

    // The File menu's commands.
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    // Opens recent-file entry id; an entry that cannot be opened leaves the list.
    void OnOpenRecentFile(int id);
    // Closes the main window by the same road as its close box.
    void OnAppExit();

    // The main window is closing: unless the user keeps unsaved work, closes the document and
    // its window and ends the event loop. A program may finish work of its own first.
    virtual void OnCloseMainFrame();
    bool SaveAllModified();
    void CloseAllDocuments();

    // Makes the document type known to the desktop; the base does nothing.
    virtual void RegisterShellFileTypes() {}

    // The registered title string, read when asked: the application object is made before the
    // program hands its resources over.
    QString GetAppName() const;

protected:
    // The store behind the profile operations.
    virtual std::unique_ptr<CSettingsStore> CreateSettingsStore(const QString& organisation,
                                                                const QString& application);
    // Binds the menu's commands to their handlers; called once the main window exists.
    virtual void BindCommands(CFrameMenu& menu);

    CFrameWnd* m_pMainWnd = nullptr;

private:
    void OnFrameCreated(CFrameWnd* frame);

    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<CRecentFileList> m_recentFiles;
    std::unique_ptr<CSingleDocTemplate> m_template;
};

// The one application object, or null.
CWinApp* AfxGetApp();

// Runs app as the program: its command line from the Qt application, InitApplication,
// InitInstance, then the event loop; returns the exit code. The QApplication must exist.
int AfxWinMain(CWinApp& app);
