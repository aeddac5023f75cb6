#include "framework/document.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <new>

#include "framework/archive.h"
#include "framework/fileexception.h"
#include "framework/hooks.h"

namespace {

const char kUnexpectedFormat[] = "予期しないファイル形式です。";
const char kOpenFailed[] = "ドキュメントを開くことに失敗しました。";
const char kSaveFailed[] = "ドキュメントの保存に失敗しました。";

void Report(const QString& text) {
    AfxMessageBox(text, MessageIcon::Exclamation);
}
void Report(const char* text) {
    Report(QString::fromUtf8(text));
}
void ReportFileError(FileErrorCause cause, const QString& path) {
    Report(FileErrorMessage(cause, path));
}

}  // namespace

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
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        ReportFileError(FileErrorCauseOf(file, errno), path);
        return false;
    }
    try {
        CWaitCursor wait;
        CArchive ar(&file, CArchive::load);
        LoadContents(ar);
    } catch (const CArchiveException& e) {
        Report(e.m_cause == CArchiveException::Cause::EndOfFile ? kUnexpectedFormat : kOpenFailed);
        return false;
    } catch (const CFileException& e) {
        ReportFileError(e.m_cause, path);
        return false;
    } catch (const std::bad_alloc&) {
        Report(kOpenFailed);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const QString& path) {
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        ReportFileError(FileErrorCauseOf(file, errno), path);
        return false;
    }
    try {
        CWaitCursor wait;
        CArchive ar(&file, CArchive::store);
        Serialize(ar);
        ar.Flush();
        errno = 0;
        if (!file.commit()) throw CFileException(FileErrorCauseOf(file, errno));
    } catch (const CFileException& e) {
        ReportFileError(e.m_cause, path);
        return false;
    } catch (const std::exception&) {
        Report(kSaveFailed);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}
