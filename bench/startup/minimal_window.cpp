// The yardstick for start-up time: a Qt program that shows one empty main window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(900, 650);
    window.show();
    return QApplication::exec();
}
