#include <QApplication>

#include "app/commandline.h"
#include "app/quonda.h"
#include "desktop/desktopintegration.h"
#include "framework/diskfile.h"
#include "framework/fonts.h"
#include "programresources.h"

// The one application object, there before start-up.
CQuondaApp theApp;

int main(int argc, char** argv) {
    if (const auto answer = InfoOptionAnswer(argc, argv, StoredFilesHelp())) {
        if (!WriteAnswer(answer->text, answer->isError)) return 1;
        return answer->isError ? 2 : 0;
    }
    // Before anything writes a file: past a file-size limit a write must fail, not end the
    // program with the user's work in it.
    IgnoreFileSizeSignal();
    const FontConfigWarmUp fonts;
    QApplication qtApp(argc, argv);
    RegisterProgramResources();
    return AfxWinMain(theApp);
}
