/*
 * Holds the lock on Windows as a one-byte range of an open file, taken in the constructor by
 * repeated non-blocking tries and given up in the destructor.
 */
#include <windows.h>

#include <QDir>
#include <string>

#include "framework/filelock.h"
#include "framework/logging.h"

FileLock::FileLock(const QString& path, int timeoutMs)
    : m_handle(reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE)) {
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // Sharing everything lets other holders open the file too, so that they meet at LockFileEx and
    // wait there.
    const HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        qCWarning(lcFile) << "cannot open the lock" << path << ": error" << GetLastError();
        return;
    }
    m_handle = reinterpret_cast<intptr_t>(h);
    m_held = WaitForTurn(path, timeoutMs, [&] {
        // Zeroed, it means offset 0; a range past the end can be locked, so an empty file will do.
        OVERLAPPED at{};
        if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
            return Attempt::Taken;
        const DWORD error = GetLastError();
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return Attempt::Busy;
        qCWarning(lcFile) << "cannot lock" << path << ": error" << error;
        return Attempt::Failed;
    });
}

FileLock::~FileLock() {
    const HANDLE h = reinterpret_cast<HANDLE>(m_handle);
    if (h == INVALID_HANDLE_VALUE) return;
    // The range must match the one locked; a handle that never got the lock is only closed.
    if (m_held) {
        OVERLAPPED at{};
        UnlockFileEx(h, 0, 1, 0, &at);
    }
    CloseHandle(h);
}
