// Logging for developers: the categories under which the framework reports failures it keeps
// from the user on purpose (a settings write lost, a folder that could be neither locked nor
// synced). Off by default; QT_LOGGING_RULES="quonda.*.warning=true" shows them.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcFile)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
