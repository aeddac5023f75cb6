#include <QStandardPaths>

#include "framework/ownfiles.h"

QString OwnFilesFolder(OwnFiles kind) {
    // Qt reads XDG_DATA_HOME and XDG_CONFIG_HOME afresh on every call, as tests change them.
    const QString base = QStandardPaths::writableLocation(
        kind == OwnFiles::Data ? QStandardPaths::GenericDataLocation
                               : QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/Quonda");
}
