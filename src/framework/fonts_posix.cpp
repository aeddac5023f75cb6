#include "framework/fonts.h"

#include <QApplication>
#include <QString>

void InstallFontSubstitutions() {
    QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
    // Proportional, as the face it stands for.
    QFont::insertSubstitution(QStringLiteral("MS UI Gothic"), QStringLiteral("IPAPGothic"));
}

void InstallProgramFont() {
    QApplication::setFont(QFont(QStringLiteral("IPAGothic"), 9));
}
