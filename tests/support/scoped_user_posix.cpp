/*
 * Switches only the effective user id; the real id stays root, so the destructor can switch back.
 */
#include <unistd.h>

#include "support/scoped_user.h"

namespace {
constexpr uid_t kNobody = 65534;
}

ScopedUnprivilegedUser::ScopedUnprivilegedUser() {
    if (geteuid() == 0 && seteuid(kNobody) == 0) m_switched = true;
}

ScopedUnprivilegedUser::~ScopedUnprivilegedUser() {
    if (m_switched && seteuid(0) != 0) _exit(3);
}
