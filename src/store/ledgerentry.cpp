/*
 * Stops the build when LedgerEntry's size changes, as its equality compares raw bytes.
 */
#include "store/ledgerentry.h"

static_assert(sizeof(LedgerEntry) == 104, "an entry has no padding the compiler chose");
