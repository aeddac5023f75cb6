#include "framework/fonts.h"

#include <QString>

QFont TemplateFont(const char* face, int pointSize) {
    // The face itself: a Japanese Windows has it, and the substitutions are only a fallback.
    return QFont(QString::fromUtf8(face), pointSize);
}

FontConfigWarmUp::FontConfigWarmUp() = default;

FontConfigWarmUp::~FontConfigWarmUp() = default;

void InstallProgramFont() {
    // The one the system gives every program's menus and buttons.
}
