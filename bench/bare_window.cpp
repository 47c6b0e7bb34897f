// A bare Qt window made the way the program makes its own, to compare
// start-up times with: start, show one window with one line of text, say
// "shown" once its first frame is on the display (as the program does under
// FOCIMO_EXIT_WHEN_SHOWN), leave.
// The text matters: the first text a process lays out loads the font
// database, which every window with a caption pays for.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <ctime>

namespace {

void sayShownAndLeave()
{
    // The processor time used so far, all threads: a figure that other
    // work on the machine moves less than the time on the clock.
    timespec used{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    std::printf("cpu %lld\n", static_cast<long long>(used.tv_sec) * 1000000000LL + used.tv_nsec);
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
    QApplication::quit();
}

// The first exposure's handling paints the window and hands the picture to
// the display; the word comes right after it.
class FirstFrame : public QObject {
public:
    explicit FirstFrame(QWindow* window) : QObject(window)
    {
        if (window->isExposed())
            QTimer::singleShot(0, this, sayShownAndLeave);
        else
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, sayShownAndLeave);
        }
        return false;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setFixedSize(503, 401);
    QLabel label(QStringLiteral("Bare"), &window);
    window.show();
    new FirstFrame(window.windowHandle());
    return app.exec();
}
