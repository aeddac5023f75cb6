/*
 * Wraps Win32 file and registry calls behind Qt types, so that tests need not include windows.h.
 * Paths pass through Wide first, while registry keys and names are converted as they are, since
 * their backslashes are already separators. Failures come back as false, as a RegistryValue of
 * type 0, or as ok() being false.
 */
#include <windows.h>

#include <QDir>
#include <cstring>
#include <string>

#include "support/windows_files.h"

namespace {

std::wstring Wide(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

}  // namespace

bool SetReadOnly(const QString& path, bool readOnly) {
    return SetFileAttributesW(Wide(path).c_str(),
                              readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
}

bool ReplaceByMove(const QString& from, const QString& to) {
    return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING);
}

RegistryValue ReadUserRegistry(const QString& key, const QString& name) {
    RegistryValue value;
    // Room for 1024 bytes; a longer value makes the call fail and reads as missing, with type 0.
    wchar_t data[512];
    DWORD size = sizeof data;
    DWORD type = REG_NONE;
    if (RegGetValueW(HKEY_CURRENT_USER, key.toStdWString().c_str(), name.toStdWString().c_str(),
                     RRF_RT_ANY, &type, data, &size) != ERROR_SUCCESS) {
        return value;
    }
    value.type = type;
    if (type == REG_DWORD) std::memcpy(&value.number, data, sizeof(DWORD));
    if (type == REG_SZ && size >= sizeof(wchar_t)) {
        // The size is in bytes and counts the closing null: "abc" gives 8, and 8 / 2 - 1 leaves 3
        // characters.
        value.text = QString::fromWCharArray(data, static_cast<int>(size / sizeof(wchar_t)) - 1);
    }
    return value;
}

bool WriteUserRegistryBinary(const QString& key, const QString& name, const QByteArray& data) {
    return RegSetKeyValueW(HKEY_CURRENT_USER, key.toStdWString().c_str(),
                           name.toStdWString().c_str(), REG_BINARY, data.constData(),
                           static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
}

bool DeleteUserRegistryTree(const QString& key) {
    const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, key.toStdWString().c_str());
    // A key that was not there is as good as removed, so cleaning up twice succeeds.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// Share mode 0 makes other opens of the file fail while the handle lives. The file must exist
// already, as OPEN_EXISTING creates nothing.
HeldWithoutSharing::HeldWithoutSharing(const QString& path)
    : m_handle(CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}

HeldWithoutSharing::~HeldWithoutSharing() {
    if (ok()) CloseHandle(m_handle);
}

bool HeldWithoutSharing::ok() const {
    return m_handle != INVALID_HANDLE_VALUE;
}
