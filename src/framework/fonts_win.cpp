#include "framework/fonts.h"

void InstallFontSubstitutions() {
    // The faces the templates name are the system's own on a Japanese Windows; elsewhere
    // Windows' font linking finds Japanese glyphs for whatever stands in.
}
