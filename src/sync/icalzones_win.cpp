#include <libical/ical.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "sync/icalzones.h"

void UseIcalZoneData() {
    static const bool set = [] {
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/zoneinfo");
        // libical opens its files with the C library's narrow calls: the ANSI code page's form.
        if (QFileInfo(folder).isDir()) {
            set_zone_directory(QDir::toNativeSeparators(folder).toLocal8Bit().constData());
        }
        return true;
    }();
    (void)set;
}
