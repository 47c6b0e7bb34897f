#pragma once

// The program's command line. Without arguments it opens the calculator
// window, with --plan the camera plan window; --help, --version, --batch,
// --report and the options of one camera answer in the terminal without a
// window, and without a display.

#include "lens/CameraGeometry.h"

#include <QStringList>

namespace lens {

struct CommandLine {
    enum Action {
        Window, // no option of ours: the calculator window
        Help, // --help
        Version, // --version
        Batch, // --batch <input> [-o <output>]
        Camera, // --lens or --width, --distance, ... [--json]
        Plan, // --plan [<project file>]: the camera plan window
        Report, // --report <project file> -o <pdf>: the plan's report, without a window
        Coverage, // --coverage <project file> [--json]: the site plan's zones
        Wrong, // wrong usage; problem says what
    };
    Action action = Window;
    QString
        input; // Batch: "-" for standard input; Plan: the project file, empty for a new plan; Report: the project file
    QString output = "-"; // "-" for standard output
    CameraSpec camera; // Camera: checked against the ranges of camera lists
    bool json = false; // Camera, Coverage: JSON instead of the table or lines
    QString problem;
};

// Reads the arguments after the program name. Options of the toolkit (one
// dash, such as -platform offscreen) are left to the window; any other
// argument, such as a file name without --batch, is wrong usage.
CommandLine ParseCommandLine(const QStringList& arguments);

// Why the window cannot open, found before the toolkit tries (it would
// abort): no platform named by -platform or QT_QPA_PLATFORM, and neither
// DISPLAY nor WAYLAND_DISPLAY set. Empty when a display may be there.
QString MissingDisplay(const QStringList& arguments);

// Carries out Help, Version, Batch, Camera or Wrong (Window and Plan are
// the program's windows: 0; Report needs RunReport) and returns the exit
// status: 0 done, 1 some rows failed, a file could not be read or written or
// the camera could not be computed, 2 wrong usage. Coverage: 0 when every
// zone reaches its level all over, 1 when one falls short, 2 when the
// project file cannot be read.
int RunCommandLine(const CommandLine& command);

// Writes the report of a project file as the plan window would, in the
// language the program would show, without showing a window; needs a
// QApplication (fonts and painting). 0 written, 1 the PDF could not be
// written, 2 the project file could not be read (named with the reason).
int RunReport(const CommandLine& command);

} // namespace lens
