// Runs as an ordinary user for the lifetime of the object when the tests run as root, who would
// otherwise read and write files whatever their permission bits say. On Windows an
// administrator's rights do not pass over a read-only file, and nothing changes.
#pragma once

class ScopedUnprivilegedUser {
public:
    ScopedUnprivilegedUser();
    ~ScopedUnprivilegedUser();
    ScopedUnprivilegedUser(const ScopedUnprivilegedUser&) = delete;
    ScopedUnprivilegedUser& operator=(const ScopedUnprivilegedUser&) = delete;

private:
    bool m_switched = false;
};
