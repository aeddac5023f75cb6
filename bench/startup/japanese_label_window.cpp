// The fair floor for a Japanese window's start-up: a Qt main window showing one Japanese label in
// the IPA fonts, so it loads and shapes the same fonts the program does.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("IPAGothic"), 9));
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("今日のやること"), &window));
    window.resize(900, 650);
    window.show();
    return QApplication::exec();
}
