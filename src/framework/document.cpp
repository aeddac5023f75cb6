#include "framework/document.h"

#include <QDir>
#include <QFile>
#include <exception>
#include <optional>
#include <system_error>

#include "framework/archive.h"
#include "framework/diskfile.h"
#include "framework/fileexception.h"
#include "framework/frameworkstrings.h"
#include "framework/hooks.h"
#include "framework/messagebox.h"

namespace {

using FrameworkText::kChangedOutside;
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
    if (addToRecentFiles && !path.isEmpty() && m_onAddToRecentFiles) m_onAddToRecentFiles(path);
    if (m_onPathChanged) m_onPathChanged();
}

bool CDocument::OnNewDocument() {
    DeleteContents();
    SetPathName(QString(), false);
    SetModifiedFlag(false);
    return true;
}

void CDocument::LoadContents(CArchive& ar) {
    if (IsBlank()) {
        try {
            if (!ar.IsAtEnd()) Serialize(ar);
        } catch (...) {
            MakeBlank();
            throw;
        }
        return;
    }
    std::unique_ptr<CDocument> loaded = CreateBlank();
    if (!ar.IsAtEnd()) loaded->Serialize(ar);
    TakeContents(*loaded);
}

FileStamp CDocument::GetFileStamp() const {
    // A stamp is the stamp of one path: under another name the document has read nothing yet.
    return m_stampPath == m_pathName ? m_fileStamp : FileStamp();
}

void CDocument::RecordStamp(const QString& path, const FileStamp& stamp) {
    m_stampPath = path;
    m_fileStamp = stamp;
    if (m_onFileVersion) m_onFileVersion();
}

FileStamp CDocument::ReadContents(const QString& path, bool showWait) {
    const std::unique_ptr<FileLock> turn = LockForFile(path);
    QFile file;
    OpenForReading(file, path);
    // Taken before reading: a change while the file is read then shows as a change.
    const FileStamp stamp = StampOfHandle(file.handle());
    std::optional<CWaitCursor> wait;
    if (showWait) wait.emplace();
    CArchive ar(&file, CArchive::load);
    LoadContents(ar);
    OnFileRead(path);
    return stamp;
}

QString CDocument::ReadFailure(const std::exception_ptr& failure, const QString& path) {
    try {
        std::rethrow_exception(failure);
    } catch (const CArchiveException& e) {
        return e.m_cause == CArchiveException::Cause::EndOfFile
                   ? FrameworkText::Tr(kUnexpectedFormat)
                   : FrameworkText::Tr(kOpenFailed);
    } catch (const CFileException& e) {
        return FileErrorMessage(e.m_cause, path);
    } catch (const std::exception&) {
        // Out of memory for a text, above all.
        return FrameworkText::Tr(kOpenFailed);
    }
}

bool CDocument::ReadFile(const QString& path, QString& failure) {
    try {
        RecordStamp(path, ReadContents(path, true));
        return true;
    } catch (const std::exception&) {
        failure = ReadFailure(std::current_exception(), path);
    }
    return false;
}

FileReadAhead::FileReadAhead(std::unique_ptr<CDocument> blank, BlankMaker makeBlank,
                             const QString& path)
    : m_path(path), m_blank(std::move(blank)), m_makeBlank(std::move(makeBlank)) {
    try {
        m_thread = std::thread([this] { Read(); });
    } catch (const std::system_error&) {
        // No thread to spare: read when the document asks for it, as without.
    }
}

FileReadAhead::~FileReadAhead() {
    if (m_thread.joinable()) m_thread.join();
}

void FileReadAhead::Read() {
    try {
        // No wait cursor from here: the cursor is the user interface's, on its own thread.
        if (m_blank == nullptr) m_blank = m_makeBlank();
        m_stamp = m_blank->ReadContents(m_path, false);
    } catch (...) {
        // Rethrown where the document takes the read over, as a read made there would throw.
        m_failure = std::current_exception();
    }
    m_done = true;
}

void FileReadAhead::Wait() {
    if (m_thread.joinable()) m_thread.join();
    if (!m_done) Read();
}

std::unique_ptr<FileReadAhead> CDocument::ReadAhead(const QString& path) const {
    FileReadAhead::BlankMaker makeBlank = BlankFactory();
    std::unique_ptr<CDocument> blank = makeBlank ? nullptr : CreateBlank();
    return std::unique_ptr<FileReadAhead>(
        new FileReadAhead(std::move(blank), std::move(makeBlank), path));
}

bool CDocument::OnOpenDocument(FileReadAhead& read) {
    read.Wait();
    if (read.m_failure) return Fail(ReadFailure(read.m_failure, read.m_path));
    TakeReadState(*read.m_blank);
    RecordStamp(read.m_path, read.m_stamp);
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const QString& path) {
    QString failure;
    // The file is closed before the user hears of the failure.
    if (!ReadFile(path, failure)) return Fail(failure);
    SetModifiedFlag(false);
    return true;
}

bool CDocument::ReloadFromFile() {
    QString failure;
    if (m_pathName.isEmpty() || !ReadFile(m_pathName, failure)) return false;
    SetModifiedFlag(false);
    return true;
}

bool CDocument::WriteFile(const QString& path, const FileStamp* expected, QString& failure) {
    const std::unique_ptr<FileLock> turn = LockForFile(path);
    SaveFile file(path);
    try {
        file.Open();
        CWaitCursor wait;
        CArchive ar(&file.Device(), CArchive::store);
        Serialize(ar);
        ar.Flush();
        OnFileReplacing(path);
        file.Commit(expected);
        OnFileReplaced(path, true);
        RecordStamp(path, file.WrittenStamp());
        return true;
    } catch (const CFileException& e) {
        failure = FileErrorMessage(e.m_cause, path);
    } catch (const FileChangedOutside&) {
        OnFileReplaced(path, false);
        throw;
    } catch (const std::exception&) {
        failure = FrameworkText::Tr(kSaveFailed);
    }
    OnFileReplaced(path, file.Replaced());
    // Only the folder sync failed: the file is this version all the same.
    if (file.Replaced()) RecordStamp(path, file.WrittenStamp());
    return false;
}

bool CDocument::OnSaveDocument(const QString& path) {
    QString failure;
    // The unfinished temporary file is gone before the user hears of the failure.
    if (!WriteFile(path, nullptr, failure)) return Fail(failure);
    SetModifiedFlag(false);
    return true;
}

SaveResult CDocument::SaveToOwnFile() {
    QString failure;
    try {
        const FileStamp expected = GetFileStamp();
        if (!WriteFile(m_pathName, &expected, failure)) {
            Fail(failure);
            return SaveResult::Failed;
        }
    } catch (const FileChangedOutside&) {
        if (m_onOutsideChange) return m_onOutsideChange();
        Fail(FrameworkText::Tr(kChangedOutside).arg(QDir::toNativeSeparators(m_pathName)));
        return SaveResult::Failed;
    }
    SetModifiedFlag(false);
    return SaveResult::Saved;
}
