#include <QApplication>

#include "app/quonda.h"

// The one application object, there before start-up.
CQuondaApp theApp;

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    return AfxWinMain(theApp);
}
