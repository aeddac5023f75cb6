#include "framework/resourceicon.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

// Read as PNG without a guess at the format: guessing, Qt loads every image plugin first, which
// start-up can do without.
QIcon ResourceIcon(int resourceId, int largest) {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 96, 128, 256}) {
        if (size > largest) break;
        const QString path = QStringLiteral(":/icons/%1-%2.png").arg(resourceId).arg(size);
        if (!QFile::exists(path)) continue;
        QImageReader reader(path, "png");
        reader.setAutoDetectImageFormat(false);
        QImage image;
        if (reader.read(&image)) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
