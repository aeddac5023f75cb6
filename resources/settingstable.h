// The program's settings: every value it keeps between runs, with its section, key, type and
// default, in one table, and the one way the code reads and writes them. Tests take the keys
// from here too (the end-to-end helpers from tests/e2e/settings_table.py). The recent-file list
// is kept by the framework, under the keys handed to it from here.
#pragma once

#include <QString>

class CSettingsStore;

namespace ProgramSettings {

// Where the settings live: under this organisation, the application named by the title string.
inline constexpr char kOrganisation[] = "VELMORIX Quonda ListUp Program";

struct IntSetting {
    const char* section;
    const char* key;
    int defaultValue;
};

struct StringSetting {
    const char* section;
    const char* key;  // empty by default
};

// A numbered list of strings: entry n (1 .. size) under keyFormat with %1 replaced by n.
struct StringListSetting {
    const char* section;
    const char* keyFormat;
    int size;
};

// The file the last run ended with; empty for an untitled list.
inline constexpr StringSetting kLastFile{"data", "last"};
// The rows' background colours, as 0x00BBGGRR: light yellow and light blue.
inline constexpr IntSetting kOpenColour{"color", "todo", 0x55FFFF};
inline constexpr IntSetting kDoneColour{"color", "did", 0xFFCCCC};
// The filters' words, left to right.
inline constexpr StringSetting kFilterWords[6] = {
    {"filter", "f1"}, {"filter", "f2"}, {"filter", "f3"},
    {"filter", "f4"}, {"filter", "f5"}, {"filter", "f6"},
};
// The files used last, most recent first; the framework reads and writes them.
inline constexpr StringListSetting kRecentFiles{"Recent File List", "File%1", 4};
// The main window's frame, edges in screen pixels, right and bottom exclusive.
inline constexpr IntSetting kWindowLeft{"Settings", "left", 0};
inline constexpr IntSetting kWindowRight{"Settings", "right", 950};
inline constexpr IntSetting kWindowTop{"Settings", "top", 0};
inline constexpr IntSetting kWindowBottom{"Settings", "bottom", 650};

// The sync of a linked list, in seconds: after a saved change, again and again while the list is
// open, and the longest the program waits for a last sync when it closes.
inline constexpr IntSetting kSyncAfterChange{"sync", "afterChange", 5};
inline constexpr IntSetting kSyncEvery{"sync", "every", 300};
inline constexpr IntSetting kSyncCloseWait{"sync", "closeWait", 5};

// Reminders of tasks that come due: on (1) or off (0), and when on its day a task that shows
// only its date is told, in minutes after midnight (09:00).
inline constexpr IntSetting kRemindersOn{"remind", "on", 1};
inline constexpr IntSetting kRemindDateOnlyMinute{"remind", "time", 540};

int Read(CSettingsStore& settings, const IntSetting& setting);
QString Read(CSettingsStore& settings, const StringSetting& setting);
void Write(CSettingsStore& settings, const IntSetting& setting, int value);
void Write(CSettingsStore& settings, const StringSetting& setting, const QString& value);

}  // namespace ProgramSettings
