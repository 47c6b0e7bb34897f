// A bare Qt window made the way the program makes its own, to compare
// start-up times with: start, show one window, leave.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setFixedSize(503, 401);
    window.show();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
