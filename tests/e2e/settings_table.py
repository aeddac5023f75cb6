"""The program's settings file and keys as the end-to-end tests name them: the one place they
are written down on this side (the program's own table is resources/settingstable.h)."""

import os

ORGANISATION = "VELMORIX Quonda ListUp Program"
APPLICATION = "Quonda"

# (section, key)
LAST_FILE = ("data", "last")
OPEN_COLOUR = ("color", "todo")
DONE_COLOUR = ("color", "did")
FILTER_WORDS = [("filter", f"f{k}") for k in range(1, 7)]
WINDOW_SECTION = "Settings"
WINDOW_FRAME = [(WINDOW_SECTION, edge) for edge in ("left", "right", "top", "bottom")]
# The sync of a linked list, in seconds.
SYNC_AFTER_CHANGE = ("sync", "afterChange")
SYNC_EVERY = ("sync", "every")
SYNC_CLOSE_WAIT = ("sync", "closeWait")
# Reminders on ("1") or off ("0"), and when on its day a task that shows only its date is told,
# in minutes after midnight.
REMINDERS_ON = ("remind", "on")
REMINDER_TIME = ("remind", "time")
# The framework's recent-file list keeps its own keys: File1 is the newest.
RECENT_FILES_SECTION = "Recent File List"


def recent_file(n):
    return (RECENT_FILES_SECTION, f"File{n}")


def settings_path(config_home):
    """Qt's INI file of the program's settings under XDG_CONFIG_HOME."""
    return os.path.join(config_home, ORGANISATION, APPLICATION + ".conf")
