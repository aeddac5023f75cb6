#include "store/taskid.h"

#include <QRandomGenerator>

TaskId TaskId::Random() {
    TaskId id;
    // The null id means "none yet"; drawing it is as likely as never, but cheap to exclude.
    while (id.IsNull()) {
        id.high = QRandomGenerator::system()->generate64();
        id.low = QRandomGenerator::system()->generate64();
    }
    return id;
}

QString TaskId::ToString() const {
    return QStringLiteral("%1%2")
        .arg(high, 16, 16, QLatin1Char('0'))
        .arg(low, 16, 16, QLatin1Char('0'));
}
