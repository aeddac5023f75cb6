// Opens one task file and saves it to another, printing on standard output every message the
// user would have seen. With --again the document then takes the target as its own file and
// saves to it once more, as after its next change. Exits 0 when the last save succeeded, 1 when
// it failed, 2 when the source could not be read. The save tests run it under the
// failing_calls preload library.
#include <QString>
#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/hooks.h"
#include "store/quondadoc.h"

int main(int argc, char** argv) {
    const bool again = argc == 4 && std::strcmp(argv[3], "--again") == 0;
    if (argc != 3 && !again) {
        std::fprintf(stderr, "usage: save_probe <source> <target> [--again]\n");
        return 2;
    }
    FrameworkHooks().messageBox = [](const QString& text, MessageIcon, MessageButtons) {
        std::printf("%s\n", text.toUtf8().constData());
        return IDOK;
    };
    auto doc = std::make_unique<CQuondaDoc>();
    if (!doc->OnOpenDocument(QString::fromLocal8Bit(argv[1]))) return 2;
    const QString target = QString::fromLocal8Bit(argv[2]);
    bool saved = doc->OnSaveDocument(target);
    if (again) {
        doc->SetPathName(target, false);
        saved = doc->SaveToOwnFile() == SaveResult::Saved;
    }
    std::fflush(stdout);
    return saved ? 0 : 1;
}
