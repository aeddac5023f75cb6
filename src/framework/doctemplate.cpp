/*
 * Runs the life of one document, its follower and its frame, which are made on the first open and
 * then kept as members. OpenDocumentFile settles unsaved work, makes what is missing, fills the
 * document and then refreshes the view and title. Saving by command starts in DoFileSave, which
 * falls back to DoSave for a chosen name; when the document finds its file changed, its handler
 * leads back into ResolveOutsideChange. The document's handlers and the follower call into the
 * template, so teardown takes the frame first, then the follower, then the document.
 */
#include "framework/doctemplate.h"

#include <QDir>
#include <QApplication>

#include "framework/diskfile.h"
#include "framework/document.h"
#include "framework/documentfollower.h"
#include "framework/formview.h"
#include "framework/framewnd.h"
#include "framework/frameworkstrings.h"
#include "framework/messagebox.h"
#include "framework/stringtable.h"

CSingleDocTemplate::CSingleDocTemplate(int resourceId, DocumentFactory newDocument,
                                       FrameFactory newFrame, ViewFactory newView)
    : m_resourceId(resourceId),
      m_strings(LoadResourceString(resourceId)),
      m_newDocument(std::move(newDocument)),
      m_newFrame(std::move(newFrame)),
      m_newView(std::move(newView)) {}

CSingleDocTemplate::~CSingleDocTemplate() {
    CloseAllDocuments();
}

OpenResult CSingleDocTemplate::OpenDocumentFile(const QString& path, bool makeVisible) {
    // Set only when this call makes the document: a failure below then destroys what was just
    // made, while a document that was already open is kept.
    bool created = false;
    if (m_document != nullptr) {
        if (!SaveModified()) return OpenResult::Cancelled;
    } else {
        m_document = m_newDocument();
        created = true;
        // Wired before any path is set, so the first SetPathName already reaches the follower and
        // the recent-file handler.
        WireDocument();
    }

    if (m_frame == nullptr) {
        CFrameWnd* frame = m_newFrame();
        CCreateContext context{m_document.get(), m_newView};
        if (frame == nullptr || !frame->LoadFrame(m_resourceId, &context)) {
            AfxMessageBox(FrameworkText::Tr(FrameworkText::kNewDocumentFailed),
                          MessageIcon::Exclamation);
            // The frame is not in m_frame yet, so DestroyFrameAndDocument could not reach it.
            // Deleting null, when the factory gave no frame, does nothing.
            delete frame;
            if (created) {
                m_follower.reset();
                m_document.reset();
            }
            return OpenResult::Failed;
        }
        m_frame = frame;
        if (m_onFrameCreated) m_onFrameCreated(frame);
    }

    if (path.isEmpty()) {
        m_document->SetTitle(m_strings.UntitledTitle());
        if (!m_document->OnNewDocument()) {
            if (created) DestroyFrameAndDocument();
            return OpenResult::Failed;
        }
    } else {
        if (!m_document->OnOpenDocument(path)) {
            if (created) DestroyFrameAndDocument();
            return OpenResult::Failed;
        }
        // Follows a successful read, so a failed open keeps the old path. The read recorded its
        // file stamp under this path, and GetFileStamp returns that stamp only while the two paths
        // match.
        m_document->SetPathName(path);
        m_document->SetTitle(TitleFromPath(path));
    }
    InitialUpdateFrame(makeVisible);
    return OpenResult::Opened;
}

void CSingleDocTemplate::InitialUpdateFrame(bool makeVisible) {
    if (!m_updatedOnce) {
        // Set before the handler runs: if the handler opens a file through this template, the
        // nested call comes through here again and must not start the handler a second time.
        m_updatedOnce = true;
        if (m_onFirstUpdate) m_onFirstUpdate(m_document.get());
    }
    if (CFormView* view = m_frame->GetActiveView()) view->OnInitialUpdate();
    m_frame->OnUpdateFrameTitle();
    if (makeVisible && !m_frame->isVisible()) m_frame->ActivateFrame();
}

// The callbacks capture this, so they hold only while the template lives; its destructor drops the
// follower and the document that keep them.
void CSingleDocTemplate::WireDocument() {
    CDocument* doc = m_document.get();
    m_follower = std::make_unique<CDocumentFollower>(
        *doc, [this] { UpdateViews(); },
        // Not under a dialog: it may be working on the tasks as they are (the editor, the
        // excluded list, the question about this very file).
        [] { return QApplication::activeModalWidget() == nullptr; });
    doc->SetPathChangedHandler([this] {
        if (m_follower != nullptr) m_follower->Follow();
    });
    doc->SetOutsideChangeHandler([this] { return ResolveOutsideChange(); });
    doc->SetRecentFileHandler([this](const QString& path) {
        if (m_onAddToRecentFiles) m_onAddToRecentFiles(path);
    });
}

void CSingleDocTemplate::UpdateViews() {
    if (m_frame == nullptr) return;
    if (CFormView* view = m_frame->GetActiveView()) view->OnUpdate();
}

SaveResult CSingleDocTemplate::ResolveOutsideChange() {
    CDocument* doc = m_document.get();
    // Both versions kept where the document can tell them apart: nothing to ask.
    if (doc->MergeWithOwnFile()) {
        // If the file changes yet again before this save, SaveToOwnFile calls the outside-change
        // handler and control re-enters this method. The views are updated whatever the result,
        // since the merge may already have altered the document.
        const SaveResult saved = doc->SaveToOwnFile();
        UpdateViews();
        return saved;
    }
    const QString question =
        FrameworkText::Tr(FrameworkText::kChangedOutsideQuestion)
            .arg(QDir::toNativeSeparators(doc->GetPathName()));
    switch (AfxMessageBox(question, MessageIcon::Exclamation,
                          MessageButtons::OverwriteReloadSaveAsCancel)) {
        case IDOVERWRITE:
            // OnSaveDocument passes no expected stamp to the write, so the outside change is not
            // checked for again and the question does not repeat.
            return doc->OnSaveDocument(doc->GetPathName()) ? SaveResult::Saved : SaveResult::Failed;
        case IDRELOAD:
            // Asked for, so a file that cannot be read is reported like any open.
            if (!doc->OnOpenDocument(doc->GetPathName())) {
                doc->SetModifiedFlag(true);
                return SaveResult::Failed;
            }
            UpdateViews();
            // Counts as saved because memory and file now agree, which lets a pending close or
            // open go on.
            return SaveResult::Saved;
        case IDSAVEAS:
            // With an empty path DoSave asks for a name. Its false covers a dismissed dialog as
            // well as a failed write, and both leave the document marked as modified.
            if (DoSave(QString())) return SaveResult::Saved;
            doc->SetModifiedFlag(true);
            return SaveResult::Cancelled;
        default:
            doc->SetModifiedFlag(true);
            return SaveResult::Cancelled;
    }
}

bool CSingleDocTemplate::SaveModified() {
    if (m_document == nullptr) return true;
    // The leading :: picks the free function, which this method's name would otherwise hide.
    // Passing DoFileSave means that a Yes for an untitled document goes through Save As, and
    // cancelling there stops the caller too.
    return ::SaveModified(*m_document, [this] { return DoFileSave(); });
}

bool CSingleDocTemplate::DoFileSave() {
    if (m_document == nullptr) return false;
    const QString path = m_document->GetPathName();
    if (path.isEmpty() || !MayWriteFile(path)) return DoSave(QString());
    switch (m_document->SaveToOwnFile()) {
        case SaveResult::Saved:
            return true;
        // Save As was already among the choices in ResolveOutsideChange, so it is not offered a
        // second time.
        case SaveResult::Cancelled:
            return false;
        case SaveResult::Failed:
            // The user has read why; the work may still go elsewhere.
            return DoSave(QString());
    }
    return false;
}

bool CSingleDocTemplate::DoSave(const QString& path) {
    if (m_document == nullptr) return false;
    QString target = path;
    if (target.isEmpty()) {
        const QString extension = m_strings.GetDocString(DocStringIndex::filterExt);
        // An untitled document proposes its title plus the extension, such as "Tasks" giving
        // "Tasks.qndlst"; one with a file proposes its present path unchanged.
        const QString proposed = m_document->GetPathName().isEmpty()
                                     ? WithDefaultExtension(m_document->GetTitle(), extension)
                                     : m_document->GetPathName();
        target = PromptFileName(FileDialogKind::SaveAs, proposed);
        if (target.isEmpty()) return false;
        target = WithDefaultExtension(target, extension);
    }
    // Written first, renamed after: when the write fails, the document keeps its old path and
    // title, and a later Save still aims at the old file.
    if (!m_document->OnSaveDocument(target)) return false;
    m_document->SetPathName(target);
    m_document->SetTitle(TitleFromPath(target));
    if (m_frame != nullptr) m_frame->OnUpdateFrameTitle();
    return true;
}

QString CSingleDocTemplate::PromptFileName(FileDialogKind kind, const QString& initialPath) const {
    return FrameworkHooks().chooseFile(kind, initialPath);
}

void CSingleDocTemplate::CloseAllDocuments() {
    DestroyFrameAndDocument();
}

void CSingleDocTemplate::DestroyFrameAndDocument() {
    if (m_frame != nullptr) {
        CFrameWnd* frame = m_frame;
        // Cleared before the window goes, so an UpdateViews or GetFrame call made during the
        // destruction finds no frame.
        m_frame = nullptr;
        frame->DestroyWindow();
        // Later: this may run inside one of the frame's own events.
        frame->deleteLater();
    }
    // The follower was built on a reference to the document, so it goes first.
    m_follower.reset();
    m_document.reset();
}
