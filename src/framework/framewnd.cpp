/*
 * Runs a frame window from its creation out of a resource to its closing. LoadFrame passes through
 * PreCreateWindow, OnCreate and OnCreateClient, which makes the view and hands it to
 * SetActiveView; the caption then takes its title from that view's document. Closing goes from
 * closeEvent to OnClose, and unless the close handler takes it over, on to DestroyWindow and
 * OnDestroy. File drops are caught by an application-wide event filter and passed to the open-file
 * handler once the drop is over.
 */
#include "framework/framewnd.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QIcon>
#include <QLayout>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "framework/doctemplate.h"
#include "framework/doctemplatelogic.h"
#include "framework/document.h"
#include "framework/formview.h"
#include "framework/menu.h"
#include "framework/resourceicon.h"
#include "framework/stringtable.h"

namespace {

// Keeps only URLs that name local files, so a dragged web link yields an empty list, as does null
// mime data.
QStringList LocalFiles(const QMimeData* mime) {
    QStringList files;
    if (mime == nullptr) return files;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile()) files << url.toLocalFile();
    }
    return files;
}

}  // namespace

Qt::WindowFlags FrameWindowFlags(unsigned style) {
    // CustomizeWindowHint turns off the default title bar hints, so the frame asks only for what
    // its style names: kCaption | kSystemMenu gives a title, window menu and close box, but no
    // minimize or maximize button.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    if (style & FrameStyle::kCaption) flags |= Qt::WindowTitleHint;
    if (style & FrameStyle::kSystemMenu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (style & FrameStyle::kMinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    if (style & FrameStyle::kMaximizeBox) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

CFrameWnd::CFrameWnd(const QString& appTitle, QWidget* parent)
    : QMainWindow(parent), m_appTitle(appTitle) {
    setWindowTitle(m_appTitle);
}

CFrameWnd::~CFrameWnd() = default;

bool CFrameWnd::LoadFrame(int resourceId, CCreateContext* context) {
    FrameCreateParams params;
    if (!PreCreateWindow(params)) return false;
    if (FindMenuTemplate(resourceId) == nullptr) return false;
    m_style = params.style;
    setWindowFlags(FrameWindowFlags(m_style));
    const QString title = CDocTemplateStrings(LoadResourceString(resourceId))
                              .GetDocString(DocStringIndex::windowTitle);
    // An empty title in the resource string leaves the constructor's title in place.
    if (!title.isEmpty()) m_appTitle = title;
    // Every size is decoded and handed to the window manager before the window shows; title
    // bars and task lists use 16 to 48 pixels (64 for 32 at twice the density), so larger
    // images would only slow the start. Launchers take the installed icons instead.
    const QIcon icon = ResourceIcon(resourceId, 64);
    if (!icon.isNull()) setWindowIcon(icon);
    m_menu = new CFrameMenu(*this, resourceId);
    // Set before OnCreate, so that when OnCreate fails DestroyWindow still runs OnDestroy and
    // removes a view already set.
    m_created = true;
    if (OnCreate(context) == -1) {
        DestroyWindow();
        return false;
    }
    // Without a sizing border the window is fixed at the size it has now, after OnCreate has had
    // its chance to set one.
    if (!(m_style & FrameStyle::kSizingBorder)) setFixedSize(size());
    OnUpdateFrameTitle();
    return true;
}

bool CFrameWnd::PreCreateWindow(FrameCreateParams&) {
    return true;
}

int CFrameWnd::OnCreate(CCreateContext* context) {
    return OnCreateClient(context) ? 0 : -1;
}

bool CFrameWnd::OnCreateClient(CCreateContext* context) {
    // A context that is null or has no view factory gives a frame without a view, which counts as
    // success; only a factory returning null stops the creation.
    if (context == nullptr || !context->m_newView) return true;
    CFormView* view = context->m_newView(context->m_pCurrentDoc, this);
    if (view == nullptr) return false;
    SetActiveView(view);
    return true;
}

void CFrameWnd::DestroyWindow() {
    if (m_destroyed) return;
    // Set before OnDestroy, so a second call, even one made from within it, returns at once.
    m_destroyed = true;
    if (m_created) OnDestroy();
    hide();
}

void CFrameWnd::OnDestroy() {
    if (m_view == nullptr) return;
    // Cleared before the deletion, so GetActiveView and GetActiveDocument answer null while the
    // view is being destroyed. takeCentralWidget gives up the frame's ownership, hence the
    // explicit delete.
    m_view = nullptr;
    delete takeCentralWidget();
}

void CFrameWnd::SetActiveView(CFormView* view) {
    m_view = view;
    setCentralWidget(view);
}

CDocument* CFrameWnd::GetActiveDocument() const {
    return m_view != nullptr ? m_view->GetDocument() : nullptr;
}

void CFrameWnd::OnUpdateFrameTitle() {
    const CDocument* document = GetActiveDocument();
    setWindowTitle((m_style & FrameStyle::kAddToTitle) && document != nullptr
                       ? FrameCaption(m_appTitle, document->GetTitle())
                       : m_appTitle);
}

void CFrameWnd::RecalcLayout() {
    if (layout() != nullptr) layout()->activate();
}

void CFrameWnd::ActivateFrame() {
    if (isVisible()) {
        raise();
    } else {
        show();
    }
    activateWindow();
}

void CFrameWnd::DragAcceptFiles(bool accept) {
    if (accept == m_acceptFiles) return;
    m_acceptFiles = accept;
    setAcceptDrops(accept);
    // Ahead of the controls: a filter field would otherwise take a dropped file as text.
    if (accept) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

void CFrameWnd::closeEvent(QCloseEvent* event) {
    // Whether and how the window goes is OnClose's to decide.
    event->ignore();
    OnClose();
}

void CFrameWnd::SetMainWindowHandlers(CloseHandler closeMain, OpenFileHandler openFile) {
    m_closeMain = std::move(closeMain);
    m_openFile = std::move(openFile);
}

void CFrameWnd::OnClose() {
    // True from the handler means the closing has been dealt with and nothing more happens here;
    // false, or no handler, lets this window go by itself.
    if (m_closeMain && m_closeMain()) return;
    DestroyWindow();
    // Deferred because closeEvent may still be running on this object.
    deleteLater();
}

void CFrameWnd::OnDropFiles(const QStringList& paths) {
    activateWindow();
    if (!m_openFile) return;
    for (const QString& path : paths) {
        // The user who keeps the current document keeps it for the rest of the files too.
        if (m_openFile(path) == OpenResult::Cancelled) break;
    }
}

bool CFrameWnd::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // The filter sees the events of the whole application; those for other windows pass through
    // untouched.
    if (!m_acceptFiles || widget == nullptr || widget->window() != this) return false;
    // Drag enter and drag move events derive from QDropEvent, so the cast holds for all three
    // types.
    auto* drop = static_cast<QDropEvent*>(event);
    const QStringList files = LocalFiles(drop->mimeData());
    if (files.isEmpty()) return false;
    drop->acceptProposedAction();
    // After the drop has finished: opening may ask the user, and the source waits meanwhile.
    if (type == QEvent::Drop) QTimer::singleShot(0, this, [this, files] { OnDropFiles(files); });
    // True keeps the event from the widget under the pointer.
    return true;
}
