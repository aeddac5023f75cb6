// FileLock: an exclusive advisory lock on a small file of its own, held while the object lives.
// This program's writers of one list (the window, a second window, quonda-cli, the sync) take
// turns with it over what must change together with the list. The system lets go of it when
// the process ends, however it ends, so a writer killed mid-save never blocks the others.
// Each platform has its own file: filelock_posix.cpp (flock), filelock_win.cpp (LockFileEx).
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class FileLock {
public:
    // Waits up to timeoutMs for the lock, creating the file when it is missing. Not held when
    // the file cannot be made or another holds it longer: the caller goes on without it, as it
    // would where locks are not kept.
    FileLock(const QString& path, int timeoutMs);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return m_held; }

private:
    enum class Attempt { Taken, Busy, Failed };
    // Tries once every few milliseconds until taken, failed for good, or timeoutMs have passed.
    static bool WaitForTurn(const QString& path, int timeoutMs,
                            const std::function<Attempt()>& tryOnce);

    intptr_t m_handle;
    bool m_held = false;
};
