// CFrameWnd: a main window that shows one view in its client area and names the view's document
// in its caption: "<application> - <document title>". Made from a resource number, it carries
// that menu, accelerator table and icon; it asks the application before it closes, and hands
// files dropped anywhere on it to the application.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <functional>

enum class OpenResult;

class CDocument;
class CFormView;
class CFrameMenu;
class CFrameWnd;

// What the caption and the border of a frame offer.
namespace FrameStyle {
constexpr unsigned kCaption = 0x01;
constexpr unsigned kSystemMenu = 0x02;  // the window menu and the close box
constexpr unsigned kSizingBorder = 0x04;
constexpr unsigned kMinimizeBox = 0x08;
constexpr unsigned kMaximizeBox = 0x10;
constexpr unsigned kAddToTitle = 0x20;  // the document's title follows the application's
constexpr unsigned kDefault =
    kCaption | kSystemMenu | kSizingBorder | kMinimizeBox | kMaximizeBox | kAddToTitle;
}  // namespace FrameStyle

// The parameters a frame is created with, which PreCreateWindow may change.
struct FrameCreateParams {
    unsigned style = FrameStyle::kDefault;
};

// What a frame's creation makes its view for.
struct CCreateContext {
    CDocument* m_pCurrentDoc = nullptr;
    std::function<CFormView*(CDocument* document, CFrameWnd* frame)> m_newView;
};

class CFrameWnd : public QMainWindow {
    Q_OBJECT
public:
    explicit CFrameWnd(const QString& appTitle, QWidget* parent = nullptr);
    ~CFrameWnd() override;

    // Creates the window from resource resourceId (menu, accelerators, icon, the caption's
    // application title) and, through OnCreate, its view; false when any of it failed.
    bool LoadFrame(int resourceId, CCreateContext* context);
    // Ends the window: OnDestroy runs once (the view goes with it) and the window is hidden. The
    // object itself is its owner's to delete.
    void DestroyWindow();
    bool IsDestroyed() const { return m_destroyed; }

    // The view fills the client area from now on; the frame owns it.
    void SetActiveView(CFormView* view);
    CFormView* GetActiveView() const { return m_view; }
    CDocument* GetActiveDocument() const;
    // The menu bar made from the resource; null before LoadFrame.
    CFrameMenu* GetMenu() const { return m_menu; }
    unsigned GetStyle() const { return m_style; }

    // Shows the active document's title in the caption.
    virtual void OnUpdateFrameTitle();
    // Lays the client area out again at once, so that the view fills it.
    void RecalcLayout();
    // Shows the window and brings it to the front.
    void ActivateFrame();

    // Files dropped on the window from now on reach OnDropFiles.
    void DragAcceptFiles(bool accept = true);

    // Given by the application to its main window: closing asks closeMain, which answers false
    // when this window is no longer the main one; dropped files go to openFile, one by one.
    using CloseHandler = std::function<bool()>;
    using OpenFileHandler = std::function<OpenResult(const QString& path)>;
    void SetMainWindowHandlers(CloseHandler closeMain, OpenFileHandler openFile);

protected:
    // May change the parameters of the window about to be created; false stops the creation.
    virtual bool PreCreateWindow(FrameCreateParams& params);
    // The window exists; creates the view. 0 when it succeeded, -1 to stop the creation.
    virtual int OnCreate(CCreateContext* context);
    virtual bool OnCreateClient(CCreateContext* context);
    // The window is about to go: the base deletes the view, which stores what it keeps.
    virtual void OnDestroy();
    // The close box, Alt+F4 or the program's exit: the main window asks its close handler.
    virtual void OnClose();
    // Opens the files, one after another, through the open-file handler.
    virtual void OnDropFiles(const QStringList& paths);

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_appTitle;
    CFormView* m_view = nullptr;
    CFrameMenu* m_menu = nullptr;
    unsigned m_style = FrameStyle::kDefault;
    bool m_created = false;
    bool m_destroyed = false;
    bool m_acceptFiles = false;
    CloseHandler m_closeMain;
    OpenFileHandler m_openFile;
};

// The window flags of a frame of style.
Qt::WindowFlags FrameWindowFlags(unsigned style);
