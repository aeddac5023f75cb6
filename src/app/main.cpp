#include <QApplication>
#include <cstdio>

#include "app/commandline.h"
#include "app/quonda.h"

// The one application object, there before start-up.
CQuondaApp theApp;

int main(int argc, char** argv) {
    if (const auto answer = InfoOptionAnswer(argc, argv, DesktopFolders::FromEnvironment())) {
        std::fputs(answer->c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    QApplication qtApp(argc, argv);
    return AfxWinMain(theApp);
}
