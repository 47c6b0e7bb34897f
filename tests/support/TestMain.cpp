#include "tests/support/ChildProcess.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // A child role shares its parent's folders and settings.
    std::optional<QTemporaryDir> home;
    const bool child = argc > 1 && QByteArray(argv[1]).startsWith("--focimo-child-role=");
    if (!child) {
        // Every test program gets private folders, settings and IPC names,
        // so that tests never touch the user's and can run side by side.
        home.emplace();
        const QByteArray root = home->path().toUtf8();
        qputenv("XDG_CONFIG_HOME", root + "/config");
        qputenv("XDG_DATA_HOME", root + "/data");
        qputenv("XDG_CACHE_HOME", root + "/cache");
        qputenv("FOCIMO_SETTINGS_DIR", root + "/settings");
        // Named objects and trace logs too: a test killed halfway leaves
        // nothing that another test program would find.
        qputenv("FOCIMO_IPC_DIR", root + "/ipc");
        // The runtime folder must be the user's own (0700), as Qt expects.
        QDir().mkpath(home->path() + QStringLiteral("/runtime"));
        QFile::setPermissions(home->path() + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    }

    QApplication app(argc, argv);
    if (child)
        return testsupport::RunChildRoleIfAsked(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
