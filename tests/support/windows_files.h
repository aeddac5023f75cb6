// Windows' own file calls for the tests of the Windows build, kept apart from windows.h, whose
// names (COLORREF, MB_OK...) the framework's own headers use too.
#pragma once

#include <QByteArray>
#include <QString>

// Sets or clears the read-only attribute.
bool SetReadOnly(const QString& path, bool readOnly);
// MoveFileExW with replace: another program putting its version in place.
bool ReplaceByMove(const QString& from, const QString& to);

// A value of HKEY_CURRENT_USER as the registry holds it: its type (REG_DWORD 4, REG_SZ 1; 0
// when missing), and its data as a number or as text.
struct RegistryValue {
    unsigned long type = 0;
    unsigned long number = 0;
    QString text;
};
RegistryValue ReadUserRegistry(const QString& key, const QString& name);
// Writes a REG_BINARY value of HKEY_CURRENT_USER (Task Manager's switch of a login entry, say).
bool WriteUserRegistryBinary(const QString& key, const QString& name, const QByteArray& data);
// Removes a key of HKEY_CURRENT_USER with all under it; true when it is gone.
bool DeleteUserRegistryTree(const QString& key);

// Another program's handle on a file, shared with nobody, for the length of the object.
class HeldWithoutSharing {
public:
    explicit HeldWithoutSharing(const QString& path);
    ~HeldWithoutSharing();
    HeldWithoutSharing(const HeldWithoutSharing&) = delete;
    HeldWithoutSharing& operator=(const HeldWithoutSharing&) = delete;
    bool ok() const;

private:
    void* m_handle;
};
