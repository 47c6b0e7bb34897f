#pragma once

// What every program of the suite does alike on the command line: the
// package's version, wrong usage, and standard output that could not be
// written.

#include <QString>

namespace shell {

// The package's version, as its file name and its change log give it
// ("1.0.0").
const char* PackageVersion();

// A standard stream (0, 1 or 2) that the caller closed gets /dev/null opened
// for reading in its place, before anything else is opened: a file the
// program opens later must never take its number, and output to it then
// fails as it would have, instead of going into that file.
void GuardStandardStreams();

// "<program> <version>" on standard output; the exit status, as
// FinishStandardOutput gives it.
int PrintVersion(const char* program);

// "<program>: <problem>" and "Try '<program> --help'." on standard error;
// 2, the status of wrong usage.
int WrongUsage(const char* program, const QString& problem);

// Flushes standard output. When anything written there was lost (a full
// disk, a closed stream), says so on standard error and answers 1 (or the
// status given, when it already tells a failure); else the status given.
int FinishStandardOutput(const char* program, int status);

} // namespace shell
