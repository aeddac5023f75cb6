// The freedesktop.org side: the files of desktopregistration.h and autostartentry.h under the
// user's XDG folders.
#include "desktop/desktopintegration.h"

#include <cstdio>

#include "desktop/autostartentry.h"
#include "desktop/desktopregistration.h"

namespace {

// Reads the environment on each call, so the functions below agree on the file as long as
// XDG_CONFIG_HOME and the home folder stay the same.
QString AutostartPath() {
    return AutostartEntryPath(DesktopFolders::FromEnvironment().configHome);
}

}  // namespace

void RegisterForCurrentUser(const QString& programPath) {
    // The returned list of written files is ignored.
    RegisterDesktopIntegration(programPath, DesktopFolders::FromEnvironment());
}

QString LoginEntryLocation() {
    return AutostartPath();
}

bool LoginEntryActive() {
    return AutostartEntryActive(AutostartPath());
}

void WriteLoginEntry(const QString& programPath) {
    WriteAutostartEntry(AutostartPath(), programPath);
}

void RemoveLoginEntry() {
    RemoveAutostartEntry(AutostartPath());
}

std::string StoredFilesHelp() {
    return XdgFilesHelp(DesktopFolders::FromEnvironment());
}

bool WriteAnswer(const std::string& text, bool isError) {
    FILE* stream = isError ? stderr : stdout;
    std::fputs(text.c_str(), stream);
    // Output to a file or pipe is buffered, so a write error may show only at this flush.
    return std::fflush(stream) == 0;
}
