// The sub-commands that change a list (add, finish, restore, exclude, up, down): each is the
// board's own change of the task table, on the row the user names as the board numbers it.
#pragma once

struct CliRequest;

int RunAdd(const CliRequest& request);
// finish, restore, exclude, up and down.
int RunRowCommand(const CliRequest& request);
