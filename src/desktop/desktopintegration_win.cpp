// The Windows side: the task-file type under HKCU\Software\Classes, the login entry in the
// user's Run key, both for the current user alone and without administrator rights. The
// installer writes the same type keys and its uninstaller removes them; the program writes them
// again only when they differ, as after the program was moved.
#include "desktop/desktopintegration.h"

#include <windows.h>
#include <shlobj.h>

#include <QDir>
#include <QLoggingCategory>
#include <QString>
#include <vector>

#include "framework/fileexception.h"
#include "programtext.h"

// Registration never troubles the user. QT_LOGGING_RULES="quonda.desktop.warning=true" shows
// what failed.
Q_LOGGING_CATEGORY(lcDesktop, "quonda.desktop", QtCriticalMsg)

namespace {

const wchar_t kClasses[] = L"Software\\Classes";
const wchar_t kExtension[] = L".qndlst";
const wchar_t kProgId[] = L"Quonda.Document";
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Where Task Manager's 無効にする keeps an entry switched off without removing it.
const wchar_t kStartupApprovedKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
const wchar_t kRunValue[] = L"Quonda";

std::wstring Wide(const QString& text) {
    return text.toStdWString();
}

QString Quoted(const QString& programPath) {
    return QLatin1Char('"') + QDir::toNativeSeparators(programPath) + QLatin1Char('"');
}

// The string value name (nullptr: the key's default) of key under HKCU; null when absent.
QString ReadString(const std::wstring& key, const wchar_t* name) {
    DWORD type = 0;
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, &type, nullptr,
                     &size) != ERROR_SUCCESS) {
        return QString();
    }
    std::vector<wchar_t> value(size / sizeof(wchar_t) + 1, L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, &type, value.data(),
                     &size) != ERROR_SUCCESS) {
        return QString();
    }
    return QString::fromWCharArray(value.data());
}

LSTATUS WriteString(const std::wstring& key, const wchar_t* name, const QString& value) {
    const std::wstring data = Wide(value);
    return RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_SZ, data.c_str(),
                           DWORD((data.size() + 1) * sizeof(wchar_t)));
}

// Writes the value unless it already holds exactly it; true when it wrote.
bool WriteIfDifferent(const std::wstring& key, const wchar_t* name, const QString& value) {
    if (ReadString(key, name) == value) return false;
    const LSTATUS status = WriteString(key, name, value);
    if (status != ERROR_SUCCESS) {
        qCWarning(lcDesktop) << "cannot write" << QString::fromWCharArray(key.c_str()) << status;
        return false;
    }
    return true;
}

FileErrorCause CauseOf(LSTATUS status) {
    return status == ERROR_ACCESS_DENIED ? FileErrorCause::AccessDenied
                                         : FileErrorCause::Unspecified;
}

}  // namespace

void RegisterForCurrentUser(const QString& programPath) {
    const std::wstring classes = kClasses;
    const std::wstring extension = classes + L"\\" + kExtension;
    const std::wstring progId = classes + L"\\" + kProgId;
    bool changed = false;
    changed |= WriteIfDifferent(extension, nullptr, QString::fromWCharArray(kProgId));
    // Another program that also opens the type keeps its place in 別のプログラムから開く.
    changed |= WriteIfDifferent(extension + L"\\OpenWithProgids", kProgId, QString());
    changed |= WriteIfDifferent(progId, nullptr, ProgramText::Tr(ProgramText::kFileTypeName));
    // The document's icon is the program's second icon resource (129).
    changed |= WriteIfDifferent(progId + L"\\DefaultIcon", nullptr,
                                Quoted(programPath) + QStringLiteral(",-129"));
    changed |= WriteIfDifferent(progId + L"\\shell\\open\\command", nullptr,
                                Quoted(programPath) + QStringLiteral(" \"%1\""));
    // Explorer reads the associations again only when told.
    if (changed) SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

QString LoginEntryLocation() {
    return QStringLiteral("HKEY_CURRENT_USER\\") + QString::fromWCharArray(kRunKey) +
           QLatin1Char('\\') + QString::fromWCharArray(kRunValue);
}

bool LoginEntryActive() {
    if (ReadString(kRunKey, kRunValue).isEmpty()) return false;
    BYTE state[12] = {};
    DWORD size = sizeof(state);
    if (RegGetValueW(HKEY_CURRENT_USER, kStartupApprovedKey, kRunValue, RRF_RT_REG_BINARY,
                     nullptr, state, &size) != ERROR_SUCCESS ||
        size == 0) {
        return true;
    }
    // An odd first byte is the switch turned off.
    return (state[0] & 1) == 0;
}

void WriteLoginEntry(const QString& programPath) {
    const LSTATUS status = WriteString(kRunKey, kRunValue, Quoted(programPath));
    if (status != ERROR_SUCCESS) throw CFileException(CauseOf(status));
    // Ticked again after Task Manager switched it off: on is what the user asked for.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kStartupApprovedKey, kRunValue);
}

void RemoveLoginEntry() {
    const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValue);
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
        throw CFileException(CauseOf(status));
    }
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kStartupApprovedKey, kRunValue);
}

std::string StoredFilesHelp() {
    const QString appData = QDir::toNativeSeparators(qEnvironmentVariable("APPDATA"));
    const QString text =
        QStringLiteral(
            "Settings (window place, list colours, filter words, last and recent files,\n"
            "reminders), in the registry:\n"
            "  HKEY_CURRENT_USER\\Software\\VELMORIX Quonda ListUp Program\\Quonda\n"
            "What the reminders told, per list, and the sync's state:\n"
            "  %1\\Quonda\\\n"
            "The entry that starts the program at login:\n"
            "  %2\n"
            "The .qndlst file type, written at start for the current user:\n"
            "  HKEY_CURRENT_USER\\Software\\Classes\\.qndlst\n"
            "  HKEY_CURRENT_USER\\Software\\Classes\\Quonda.Document\n")
            .arg(appData, LoginEntryLocation());
    return text.toStdString();
}

bool WriteAnswer(const std::string& text, bool isError) {
    const DWORD which = isError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    HANDLE out = GetStdHandle(which);
    // A window program has no console of its own: it borrows the one it was started from.
    if ((out == nullptr || out == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        out = GetStdHandle(which);
    }
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return false;
    const QString wide = QString::fromStdString(text);
    DWORD mode = 0;
    if (GetConsoleMode(out, &mode)) {
        // A console shows UTF-16 whatever its code page.
        const std::wstring chars = Wide(wide);
        DWORD written = 0;
        return WriteConsoleW(out, chars.c_str(), DWORD(chars.size()), &written, nullptr) &&
               written == chars.size();
    }
    // A file or a pipe gets UTF-8, as on every other system.
    DWORD written = 0;
    return WriteFile(out, text.data(), DWORD(text.size()), &written, nullptr) &&
           written == text.size();
}
