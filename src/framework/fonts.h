// The fonts the resource tables name are Windows fonts that are not installed here; the IPA
// fonts, which share their metrics, stand in for them.
#pragma once

#include <QFont>

void InstallFontSubstitutions();

// The font a template names at pointSize, asked for by its stand-in's name when it has one: the
// font database would otherwise look for the missing face first and have fontconfig sort every
// installed font as a fallback for it, only to end on the stand-in anyway.
QFont TemplateFont(const char* face, int pointSize);
