// sync: links a list file to a CalDAV task collection and syncs the two, through the list's own
// save, with one summary line.
#pragma once

struct CliRequest;

int RunSync(const CliRequest& request);
