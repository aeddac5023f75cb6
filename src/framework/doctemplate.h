// CSingleDocTemplate: the one document of the program with its frame and view. It makes them
// once and then reuses them: New and Open replace what the document holds, ask first when that
// would lose unsaved work, and prepare the view again; Save and Save As write the document.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "framework/doctemplatelogic.h"
#include "framework/document.h"
#include "framework/hooks.h"

class CDocument;
class CDocumentFollower;
class CFormView;
class CFrameWnd;

// How an attempt to make or open a document ended.
enum class OpenResult {
    Opened,
    Cancelled,  // the user kept the current document
    Failed,     // the user has been told why
};

class CSingleDocTemplate {
public:
    using DocumentFactory = std::function<std::unique_ptr<CDocument>()>;
    using FrameFactory = std::function<CFrameWnd*()>;
    using ViewFactory = std::function<CFormView*(CDocument* document, CFrameWnd* frame)>;

    // resourceId names the description string, the frame's menu, accelerators and icon.
    CSingleDocTemplate(int resourceId, DocumentFactory newDocument, FrameFactory newFrame,
                       ViewFactory newView);
    ~CSingleDocTemplate();
    CSingleDocTemplate(const CSingleDocTemplate&) = delete;
    CSingleDocTemplate& operator=(const CSingleDocTemplate&) = delete;

    // A new untitled document when path is empty, else the file at path. The first call makes
    // the document and the frame with its view (calling onFrameCreated); a failure then takes
    // them away again. Later calls first ask about unsaved work, and a failed open leaves the
    // document as it was. Every success prepares the view again (its initial update) and shows
    // the frame when makeVisible.
    OpenResult OpenDocumentFile(const QString& path, bool makeVisible = true);

    // May the document be given up? Asks about unsaved work (see SaveModified); true without a
    // document.
    bool SaveModified();
    // Save: to the document's file, or through Save As when it has none or the file may not be
    // written, or when writing it failed (the user has been told why first). A file changed by
    // another program is asked about first (see ResolveOutsideChange). False when nothing was
    // saved.
    bool DoFileSave();
    // Saves to path, or, when path is empty, to a file the user chooses (Save As); the
    // document then takes that file as its own.
    bool DoSave(const QString& path);
    // Destroys the frame with its view, then deletes the document.
    void CloseAllDocuments();

    // A save found the document's file changed by another program: asks the user whether to
    // overwrite it, to read it again and drop the document's unsaved changes, or to save the
    // document under another name. Cancelled keeps the document in memory, modified.
    SaveResult ResolveOutsideChange();
    // What keeps the document in step with its file; null without a document.
    CDocumentFollower* GetFollower() const { return m_follower.get(); }

    // Called with every path a document of this template is given, for the recent-file list.
    void SetRecentFileHandler(std::function<void(const QString& path)> handler) {
        m_onAddToRecentFiles = std::move(handler);
    }

    // Called with the frame once it has been created.
    void SetFrameCreatedHandler(std::function<void(CFrameWnd*)> handler) {
        m_onFrameCreated = std::move(handler);
    }

    // Called once, just before the view's first initial update, with the document New or Open
    // has just made: the program may load a file of its own choosing into the one it starts
    // with.
    void SetFirstUpdateHandler(std::function<void(CDocument*)> handler) {
        m_onFirstUpdate = std::move(handler);
    }

    CDocument* GetDocument() const { return m_document.get(); }
    CFrameWnd* GetFrame() const { return m_frame; }
    const CDocTemplateStrings& Strings() const { return m_strings; }

    // The file dialog's answer, empty when cancelled.
    QString PromptFileName(FileDialogKind kind, const QString& initialPath) const;

private:
    // Takes the frame away, its view with it, and deletes the document.
    void DestroyFrameAndDocument();
    void InitialUpdateFrame(bool makeVisible);
    // Gives a new document what it needs to follow its file and to ask before writing over it.
    void WireDocument();
    // The document was read again: the view shows it, the rest of the window stays as it is.
    void UpdateViews();

    int m_resourceId;
    CDocTemplateStrings m_strings;
    DocumentFactory m_newDocument;
    FrameFactory m_newFrame;
    ViewFactory m_newView;
    std::function<void(CFrameWnd*)> m_onFrameCreated;
    std::function<void(CDocument*)> m_onFirstUpdate;
    std::function<void(const QString& path)> m_onAddToRecentFiles;
    bool m_updatedOnce = false;
    std::unique_ptr<CDocument> m_document;
    std::unique_ptr<CDocumentFollower> m_follower;
    CFrameWnd* m_frame = nullptr;
};
