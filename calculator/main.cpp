#include "calculator/CommandLine.h"
#include "calculator/FontWarmUp.h"
#include "calculator/ScenarioPictures.h"
#include "calculator/SettingsWarmUp.h"
#include "calculator/VodiDivovavezoForm.h"
#include "customisation/ConfigStartup.h"
#include "dialogs/MessageDialogs.h"
#include "planner/model/ProjectFile.h"
#include "planner/window/PlannerForm.h"
#include "platform/shell/CommandLineTool.h"
#include "platform/vcl/Application.h"
#include "translation/QtTranslations.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>

namespace {

const char* windowName = "the calculator window";

void cannotOpenTheWindow(const char* why)
{
    std::fprintf(stderr,
                 "focimo: cannot open %s: %s\n"
                 "focimo: --batch, --help and --version work without a display.\n",
                 windowName, why);
    std::fflush(stderr);
}

// For start-up measurements and the installation test: name the language
// file applied, say that the window is up, and leave.
bool exitWhenShown()
{
    return qEnvironmentVariableIsSet("FOCIMO_EXIT_WHEN_SHOWN");
}

// Runs a task once a window's first frame is on the display: after its first
// exposure has been handled, which paints the window and hands the picture to
// the display. The start-up benchmark counts to here, for this program as
// for the bare window it compares it with.
class FirstFrame : public QObject {
public:
    FirstFrame(QWindow* window, std::function<void()> task) : QObject(window), m_task(std::move(task))
    {
        if (window->isExposed())
            QTimer::singleShot(0, this, m_task);
        else
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, m_task);
        }
        return false;
    }

private:
    std::function<void()> m_task;
};

int runPlan(QApplication& app, const QString& file)
{
    TPlannerForm form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    Application::SetMainForm(&form);
    // Nobody may be there to answer a message.
    if (exitWhenShown())
        form.SetMessageTimeOut(200);
    form.show();
    QTimer::singleShot(0, &app, [&form, file] {
        QString why;
        if (!file.isEmpty() && !form.OpenFile(file, &why))
            std::fprintf(stderr, "focimo: %s\n", why.toLocal8Bit().constData());
        if (exitWhenShown()) {
            std::printf("language %s\nplan %d cameras\nshown\n", form.AppliedLanguageFile().toLocal8Bit().constData(),
                        form.Document()->Count());
            std::fflush(stdout);
            QApplication::quit();
        }
    });
    return app.exec();
}

QtMessageHandler previousHandler = nullptr;

// While the toolkit opens the display, the failure it cannot recover from
// (a display that is named but not there, a platform it cannot load) ends
// the program with a message instead of an abort. The toolkit's own warnings
// before it name the cause.
void whileOpeningTheDisplay(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        previousHandler(type, context, text);
        return;
    }
    cannotOpenTheWindow("no display could be opened");
    std::_Exit(1);
}

} // namespace

int main(int argc, char* argv[])
{
    // --help, --version, --batch and --report answer without a window, so
    // that they work without a display.
    shell::GuardStandardStreams();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const lens::CommandLine command = lens::ParseCommandLine(arguments);
    if (command.action == lens::CommandLine::Report) {
        // Fonts and painting need the toolkit, but no window is shown: the
        // offscreen platform, whether a display is there or not.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        ConfigurationStartup();
        QApplication::setApplicationName(QStringLiteral("Focimo"));
        return shell::FinishStandardOutput("focimo", lens::RunReport(command));
    }
    if (command.action != lens::CommandLine::Window && command.action != lens::CommandLine::Plan) {
        QCoreApplication core(argc, argv);
        return shell::FinishStandardOutput("focimo", lens::RunCommandLine(command));
    }

    const bool plan = command.action == lens::CommandLine::Plan;
    if (plan)
        windowName = "the camera plan window";
    if (const QString missing = lens::MissingDisplay(arguments); !missing.isEmpty()) {
        cannotOpenTheWindow(missing.toLocal8Bit().constData());
        // The file's problem too, which the window would have shown.
        planner::PlanProject project;
        QString why;
        if (plan && !command.input.isEmpty() && !planner::ReadProjectFile(command.input, project, &why))
            std::fprintf(stderr, "focimo: %s\n", why.toLocal8Bit().constData());
        return 1;
    }
    // The font configuration, the branding's configuration and the language
    // files to apply load while the toolkit waits for the display.
    SettingsWarmUp settings(!plan, WarmUpFontConfiguration);
    previousHandler = qInstallMessageHandler(whileOpeningTheDisplay);
    QApplication app(argc, argv);
    qInstallMessageHandler(previousHandler);
    // The thread ends before the application object goes.
    struct FinishFirst {
        SettingsWarmUp& settings;
        ~FinishFirst() { settings.Finish(); }
    } finishFirst{settings};
    if (!plan)
        settings.ApplicationReady([] { SettingsWarmUp::LookUpFonts(TVodiDivovavezoForm::FamilyFonts); });
    QApplication::setApplicationName(QStringLiteral("Focimo"));
    QApplication::setDesktopFileName(QStringLiteral("org.focimo.Focimo"));
    // What the Qt-Core libraries must tell the user appears in the suite's
    // message dialog.
    InstallMessageDialogHook();
    InstallQtTranslations(); // Qt's own texts (file dialog, buttons) in the user's language
    QApplication::setWindowIcon(QIcon(ScenarioPictures::ApplicationIcon()));
    // The branding's configuration roots and key paths, before any window
    // reads them; the font configuration before the first text.
    settings.Wait();

    if (plan)
        return runPlan(app, command.input);

    TVodiDivovavezoForm form;
    if (const std::optional<QStringList> files = settings.LanguageFiles())
        form.UseLanguageFiles(*files);
    Application::SetMainForm(&form);
    form.show();

    if (exitWhenShown()) {
        new FirstFrame(form.windowHandle(), [&form] {
            // The processor time used so far, for the benchmark.
            timespec used{};
            ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
            std::printf("language %s\ncpu %lld\nshown\n", form.AppliedLanguageFile().toLocal8Bit().constData(),
                        static_cast<long long>(used.tv_sec) * 1000000000LL + used.tv_nsec);
            std::fflush(stdout);
            QApplication::quit();
        });
    }

    return app.exec();
}
