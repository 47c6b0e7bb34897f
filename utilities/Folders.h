#pragma once

#include <QString>

class QWidget;

// Special folders. Kinds of GetSystemFolder:
//   0 system folder (the Windows folder: here /etc)   1 system libraries
//   2 program files   3 common files   4 kind 0 + "Media"   5 desktop
//   6 company data folder   7 kind 1 + "drivers"
//   8 program files + company + program   9 temporary folder
//  10 folder of the running executable   11 common application data
//  12 the user's application data
// Unknown kinds give "c:\" as they always have (with the same delimiter rule).
QString GetSystemFolder(int kind, bool withTrailingDelimiter);

// The folder of a shell folder number (CSIDL) with a trailing delimiter, or
// empty when this platform has no such folder.
QString GetSpecialFolder(QWidget* owner, int csidl);

// The path with "\" appended unless it already ends in one (registry paths).
QString AddBackslash(const QString& path);

// The path with the platform's path delimiter appended unless it ends in one.
QString AddPathDelimiter(const QString& path);
QString RemovePathDelimiter(const QString& path);

// Removes " | > < \ / : * ^ ? and trims blanks at both ends.
QString CleanFileName(const QString& text);

// Directory search for a path or wildcard pattern (* and ? in the file name
// part), repeated up to `retries` times with 10 ms pauses.
bool WaitFileExists(const QString& pattern, int retries);
bool WaitFileGone(const QString& pattern, int retries);
