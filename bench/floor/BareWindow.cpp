// The floor of the start-up benchmarks: a bare Qt Widgets program that opens one
// window, says so as the program says it of its first window (once shown), and idles
// until it is ended.

#include <QApplication>
#include <QLabel>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("Floor"));
    window.resize(360, 240);
    window.show();
    std::printf("Window shown\n");
    std::fflush(stdout);
    return QApplication::exec();
}
