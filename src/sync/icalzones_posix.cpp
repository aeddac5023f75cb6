#include "sync/icalzones.h"

void UseIcalZoneData() {
    // Debian's libical reads the system's own zone files.
}
