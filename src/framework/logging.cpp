#include "framework/logging.h"

// Critical and above only, so that warnings stay quiet until a rule asks for them.
Q_LOGGING_CATEGORY(lcFile, "quonda.file", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcSettings, "quonda.settings", QtCriticalMsg)
