#include "calculator/ScenarioPictures.h"
#include "calculator/VodiDivovavezoForm.h"
#include "customisation/ConfigStartup.h"
#include "dialogs/MessageDialogs.h"
#include "platform/vcl/Application.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The branding's configuration roots and key paths, before any window
    // reads them; it needs the application object for the program folder.
    ConfigurationStartup();
    QApplication::setApplicationName(QStringLiteral("Focimo"));
    // What the Qt-Core libraries must tell the user appears in the suite's
    // message dialog.
    InstallMessageDialogHook();
    QApplication::setWindowIcon(QIcon(ScenarioPictures::ApplicationIcon()));

    TVodiDivovavezoForm form;
    Application::SetMainForm(&form);
    form.show();

    // For start-up measurements: say so and leave as soon as the first
    // window is up.
    if (qEnvironmentVariableIsSet("FOCIMO_EXIT_WHEN_SHOWN")) {
        QTimer::singleShot(0, &app, [] {
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            QApplication::quit();
        });
    }

    return app.exec();
}
