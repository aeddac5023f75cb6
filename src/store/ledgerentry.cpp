#include "store/ledgerentry.h"

#include <cstring>

static_assert(sizeof(LedgerEntry) == 104, "an entry has no padding the compiler chose");

bool LedgerEntry::operator==(const LedgerEntry& o) const {
    return std::memcmp(this, &o, sizeof *this) == 0;
}
