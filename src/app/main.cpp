#include "app/quonda.h"

int main(int argc, char** argv) {
    CQuondaApp app(argc, argv);
    if (!app.InitInstance()) return 1;
    return app.Run();
}
