#include <QCoreApplication>
#include <QStandardPaths>

#include "framework/ownfiles.h"

QString OwnFilesFolder(OwnFiles) {
    // Qt's roaming folder is AppDataLocation, to which it adds the organisation's and the
    // application's names; ours is the folder above them, with our own name.
    QString roaming = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    for (const QString& added :
         {QCoreApplication::applicationName(), QCoreApplication::organizationName()}) {
        if (!added.isEmpty() && roaming.endsWith(QLatin1Char('/') + added)) {
            roaming.chop(added.size() + 1);
        }
    }
    return roaming + QStringLiteral("/Quonda");
}
