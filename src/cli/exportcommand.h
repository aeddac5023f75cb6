// export: every task of a list in a format another program reads, on standard output or in a
// file of its own.
#pragma once

struct CliRequest;

int RunExport(const CliRequest& request);
