// Opens one task file and saves it to another, printing on standard output every message the
// user would have seen. Exits 0 when saved, 1 when the save failed, 2 when the source could not
// be read. The save tests run it under the failing_calls preload library.
#include <QString>
#include <cstdio>
#include <memory>

#include "framework/hooks.h"
#include "store/quondadoc.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: save_probe <source> <target>\n");
        return 2;
    }
    FrameworkHooks().messageBox = [](const QString& text, MessageIcon, MessageButtons) {
        std::printf("%s\n", text.toUtf8().constData());
        return IDOK;
    };
    auto doc = std::make_unique<CQuondaDoc>();
    if (!doc->OnOpenDocument(QString::fromLocal8Bit(argv[1]))) return 2;
    const bool saved = doc->OnSaveDocument(QString::fromLocal8Bit(argv[2]));
    std::fflush(stdout);
    return saved ? 0 : 1;
}
