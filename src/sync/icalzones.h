// libical's own time zones (a TZID without its VTIMEZONE: "Asia/Kolkata"), found where each
// platform keeps them: the system's zone files on Linux, the zoneinfo folder shipped beside the
// program on Windows (libical would look in the folder it was built in).
#pragma once

// Points libical at its zone data, once; before any calendar is read.
void UseIcalZoneData();
