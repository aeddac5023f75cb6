// windows.h first: shellapi.h needs its types.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "cli/console.h"

namespace {

UINT g_consoleCodePage = 0;

void RestoreConsole() {
    SetConsoleOutputCP(g_consoleCodePage);
}

}  // namespace

QStringList CommandLineArguments(int, char**) {
    // What QCoreApplication::arguments() reads on Windows, without an application object
    // this early.
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    QStringList args;
    if (words == nullptr) return args;
    for (int i = 1; i < count; ++i) args << QString::fromWCharArray(words[i]);
    LocalFree(words);
    return args;
}

void PrepareConsole() {
    // The bytes written are the bytes meant: an export's CRLF must not become CR CR LF, nor a
    // list's LF become CRLF on the way to a file.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Output is UTF-8 on every system; the console's own code page (932 on a Japanese
    // Windows) would show it garbled. The console is shared with the shell that started the
    // program, which gets its code page back at the end.
    g_consoleCodePage = GetConsoleOutputCP();
    if (g_consoleCodePage != 0 && g_consoleCodePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        std::atexit(RestoreConsole);
    }
}
