#include "framework/fonts.h"

#include <QApplication>
#include <QString>
#include <QStringList>

QFont TemplateFont(const char* face, int pointSize) {
    const QString family = QString::fromUtf8(face);
    const QStringList standIns = QFont::substitutes(family);
    return QFont(standIns.isEmpty() ? family : standIns.first(), pointSize);
}

void InstallProgramFont() {
    QApplication::setFont(QFont(QStringLiteral("IPAGothic"), 9));
}
