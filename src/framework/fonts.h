// The fonts the resource tables name are Windows' own: on Windows they are there; elsewhere the
// IPA fonts, which share their metrics, stand in for them (fonts_posix.cpp).
#pragma once

#include <QFont>

void InstallFontSubstitutions();
// The font of the program's menus and of every widget no template gives a font.
void InstallProgramFont();

// The font a template names at pointSize, asked for by its stand-in's name when it has one: the
// font database would otherwise look for the missing face first and have fontconfig sort every
// installed font as a fallback for it, only to end on the stand-in anyway.
QFont TemplateFont(const char* face, int pointSize);
