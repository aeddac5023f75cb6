// Runs as an ordinary user for the lifetime of the object when the tests run as root, who would
// otherwise read and write files whatever their permission bits say.
#pragma once

#include <unistd.h>

class ScopedUnprivilegedUser {
public:
    ScopedUnprivilegedUser() {
        if (geteuid() == 0 && seteuid(kNobody) == 0) m_switched = true;
    }
    ~ScopedUnprivilegedUser() {
        if (m_switched && seteuid(0) != 0) _exit(3);
    }
    ScopedUnprivilegedUser(const ScopedUnprivilegedUser&) = delete;
    ScopedUnprivilegedUser& operator=(const ScopedUnprivilegedUser&) = delete;

private:
    static constexpr uid_t kNobody = 65534;
    bool m_switched = false;
};
