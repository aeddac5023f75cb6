// The fonts the resource tables name are Windows' own: a Japanese Windows has them; elsewhere the
// IPA fonts, which share their metrics, stand in for them.
#pragma once

#include <QFont>
#include <thread>

// The IPA faces as the stand-ins of the Windows faces, wherever those are missing.
void InstallFontSubstitutions();
// The font of the program's menus and of every widget no template gives a font.
void InstallProgramFont();

// Reads the system's font configuration on a thread of its own while the program starts, so that
// the first text measured does not wait for it (on Linux fontconfig parses its files and maps
// its caches: a few milliseconds before the first window). Joined when it goes out of scope;
// nothing to do where the system keeps its fonts itself.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

private:
    std::thread m_thread;
};

// The font a template names at pointSize. On Linux it is asked for by its stand-in's name when it
// has one: the font database would otherwise look for the missing face first and have fontconfig
// sort every installed font as a fallback for it, only to end on the stand-in anyway. On Windows
// the face itself.
QFont TemplateFont(const char* face, int pointSize);
