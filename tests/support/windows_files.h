// Windows' own file calls for the tests of the Windows build, kept apart from windows.h, whose
// names (COLORREF, MB_OK...) the framework's own headers use too.
#pragma once

#include <QString>

// Sets or clears the read-only attribute.
bool SetReadOnly(const QString& path, bool readOnly);
// MoveFileExW with replace: another program putting its version in place.
bool ReplaceByMove(const QString& from, const QString& to);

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
