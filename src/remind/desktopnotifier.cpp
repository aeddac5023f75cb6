#include "remind/desktopnotifier.h"

// Off by default: a machine without notifications is no fault of the user's.
// QT_LOGGING_RULES="quonda.remind.warning=true" shows why there are no reminders.
Q_LOGGING_CATEGORY(lcRemind, "quonda.remind", QtCriticalMsg)
