#include "framework/document.h"

#include <QFile>
#include <exception>

#include "framework/archive.h"
#include "framework/diskfile.h"
#include "framework/fileexception.h"
#include "framework/frameworkstrings.h"
#include "framework/hooks.h"
#include "framework/messagebox.h"

namespace {

using FrameworkText::kOpenFailed;
using FrameworkText::kSaveFailed;
using FrameworkText::kUnexpectedFormat;

// Reports a failed open or save; its result is the step's.
bool Fail(const QString& message) {
    AfxMessageBox(message, MessageIcon::Exclamation);
    return false;
}

}  // namespace

void CDocument::SetPathName(const QString& path, bool addToRecentFiles) {
    m_pathName = path;
    if (addToRecentFiles && !path.isEmpty()) FrameworkHooks().addToRecentFileList(path);
}

bool CDocument::OnNewDocument() {
    DeleteContents();
    m_pathName.clear();
    SetModifiedFlag(false);
    return true;
}

void CDocument::LoadContents(CArchive& ar) {
    std::unique_ptr<CDocument> loaded = CreateBlank();
    if (!ar.IsAtEnd()) loaded->Serialize(ar);
    TakeContents(*loaded);
}

bool CDocument::OnOpenDocument(const QString& path) {
    QString failure;
    {
        QFile file;
        try {
            OpenForReading(file, path);
            CWaitCursor wait;
            CArchive ar(&file, CArchive::load);
            LoadContents(ar);
        } catch (const CArchiveException& e) {
            failure = e.m_cause == CArchiveException::Cause::EndOfFile
                          ? QString::fromUtf8(kUnexpectedFormat)
                          : QString::fromUtf8(kOpenFailed);
        } catch (const CFileException& e) {
            failure = FileErrorMessage(e.m_cause, path);
        } catch (const std::exception&) {
            // Out of memory for a text, above all.
            failure = QString::fromUtf8(kOpenFailed);
        }
    }
    // The file is closed before the user hears of the failure.
    if (!failure.isEmpty()) return Fail(failure);
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const QString& path) {
    QString failure;
    {
        SaveFile file(path);
        try {
            file.Open();
            CWaitCursor wait;
            CArchive ar(&file.Device(), CArchive::store);
            Serialize(ar);
            ar.Flush();
            file.Commit();
        } catch (const CFileException& e) {
            failure = FileErrorMessage(e.m_cause, path);
        } catch (const std::exception&) {
            failure = QString::fromUtf8(kSaveFailed);
        }
    }
    // The unfinished temporary file is gone before the user hears of the failure.
    if (!failure.isEmpty()) return Fail(failure);
    SetModifiedFlag(false);
    return true;
}
