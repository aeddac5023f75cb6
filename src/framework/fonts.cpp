#include "framework/fonts.h"

#include <QString>

void InstallFontSubstitutions() {
    // Where a face is missing (Linux, or a Windows without the Japanese fonts) its IPA
    // counterpart of the same metrics is asked for next.
    QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
    // Proportional, as the face it stands for.
    QFont::insertSubstitution(QStringLiteral("MS UI Gothic"), QStringLiteral("IPAPGothic"));
}
