// Which system the tests run on, for the few cases whose expectations are a platform's own.
#pragma once

#include <QSysInfo>

inline bool OnWindows() {
    return QSysInfo::kernelType() == QLatin1String("winnt");
}
