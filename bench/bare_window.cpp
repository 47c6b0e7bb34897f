// A bare Qt window made the way the program makes its own, to compare
// start-up times with: start, show one window with one line of text, leave.
// The text matters: the first text a process lays out loads the font
// database, which every window with a caption pays for.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setFixedSize(503, 401);
    QLabel label(QStringLiteral("Bare"), &window);
    window.show();
    QTimer::singleShot(0, &app, [] {
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        QApplication::quit();
    });
    return app.exec();
}
