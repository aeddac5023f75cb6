#include "framework/fonts.h"

void InstallFontSubstitutions() {
    // The faces the templates name are the system's own on a Japanese Windows.
}

void InstallProgramFont() {
    // The one the system gives every program's menus and buttons.
}
