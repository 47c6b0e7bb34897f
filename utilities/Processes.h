#pragma once

#include <QString>

#include <cstdint>

// Whether a process with this executable name runs. Names compare by their
// first 15 characters, ignoring case; a name ending in ".exe" also matches
// the executable without that ending, as programs are named here. With
// checkResponsive, a process whose window this program can see must also
// answer.
bool IsProcessRunning(const QString& exeName, bool checkResponsive);

// The id of the first process matching by the same rule, 0 when none.
std::int64_t GetProcessIdByName(const QString& exeName);

// Whether the suite's shell program runs.
bool IsTamselRunning();
