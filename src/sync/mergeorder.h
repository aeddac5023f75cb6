// The order of a merged list: a move made here gives the moved task alone a new manual order
// value, a move made on another device moves the task here, and what each side added meets in
// one order on both. The last step of the merge.
#pragma once

#include "sync/merge.h"

// Reorders out.table (and the slots of out.items) by the server's order where it changed there,
// gives every item its manual order value, and sends each value that is not the server's: with
// the write the item has, or in an update of that value alone.
void PutInOrder(const MergeInput& in, MergeResult& out);
