// due: the open tasks whose time has come or comes within a span, overdue ones first, printed
// as list prints their rows so that finish takes the numbers.
#pragma once

struct CliRequest;

// due answers as grep does: 1 says only that no task is due, so that a script never takes a
// trouble for "nothing due"; every trouble (a usage error, a file that cannot be read, output
// that cannot be written) is 2.
constexpr int kExitNoneDue = 1;
constexpr int kExitDueTrouble = 2;

int RunDue(const CliRequest& request);
