#include "framework/fonts.h"

#include <QString>
#include <QStringList>

void InstallFontSubstitutions() {
    QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
    // Proportional, as the face it stands for.
    QFont::insertSubstitution(QStringLiteral("MS UI Gothic"), QStringLiteral("IPAPGothic"));
}

QFont TemplateFont(const char* face, int pointSize) {
    const QString family = QString::fromUtf8(face);
    const QStringList standIns = QFont::substitutes(family);
    return QFont(standIns.isEmpty() ? family : standIns.first(), pointSize);
}
