#pragma once

// The program's command line. Without arguments it opens the calculator
// window; --help, --version and --batch answer in the terminal without a
// window, and without a display.

#include <QStringList>

namespace lens {

struct CommandLine {
    enum Action {
        Window, // no option of ours: the calculator window
        Help, // --help
        Version, // --version
        Batch, // --batch <input> [-o <output>]
        Wrong, // wrong usage; problem says what
    };
    Action action = Window;
    QString input; // "-" for standard input
    QString output = "-"; // "-" for standard output
    QString problem;
};

// Reads the arguments after the program name. Options of the toolkit (one
// dash, such as -platform) are left to the window.
CommandLine ParseCommandLine(const QStringList& arguments);

// Carries out Help, Version, Batch or Wrong and returns the exit status:
// 0 done, 1 some rows failed or a file could not be read or written, 2 wrong
// usage.
int RunCommandLine(const CommandLine& command, const QString& programPath);

} // namespace lens
