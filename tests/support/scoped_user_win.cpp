/*
 * Both members do nothing here, so m_switched simply stays false.
 */
#include "support/scoped_user.h"

ScopedUnprivilegedUser::ScopedUnprivilegedUser() = default;

ScopedUnprivilegedUser::~ScopedUnprivilegedUser() = default;
