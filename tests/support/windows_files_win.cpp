#include <windows.h>

#include <QDir>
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

HeldWithoutSharing::HeldWithoutSharing(const QString& path)
    : m_handle(CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}

HeldWithoutSharing::~HeldWithoutSharing() {
    if (ok()) CloseHandle(m_handle);
}

bool HeldWithoutSharing::ok() const {
    return m_handle != INVALID_HANDLE_VALUE;
}
