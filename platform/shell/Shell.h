#pragma once

// What the system asks of the desktop shell and the operating system, over
// Qt and Linux: special folders, names, links, processes, GUIDs and the
// debugger output. The beep (Beep.h) and links (Links.h) need the GUI and
// live in platform_shell_widgets; version records are in VersionNote.h.

#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>

namespace shell {

// Special folders, without a trailing delimiter.
enum class Folder {
    System, // the system's own folder (the Windows folder): /etc
    SystemLibraries, // /usr/lib
    ProgramFiles, // /opt
    CommonFiles, // /usr/share
    Desktop, // the user's desktop (XDG)
    CommonAppData, // machine-wide application data: /var/lib
    UserAppData, // the user's application data ($XDG_DATA_HOME)
    Temp, // the user's temporary folder
    Executable, // the folder of the running executable
    // What the program keeps "beside itself" (languages, pictures, the
    // customisation file): <prefix>/share/focimo when it runs installed in
    // <prefix>/bin, else the executable's folder.
    ProgramData,
};
QString FolderPath(Folder folder);

// The shell's folder for a folder number (CSIDL) of the system, or empty when
// this platform has none.
QString CsidlFolder(int csidl);

// The default locale's language name in that language, with its country
// ("Deutsch (Deutschland)").
QString NativeLanguageName();

struct ProcessInfo {
    std::int64_t pid = 0;
    QString exeName; // file-name part of the executable
};
// The running processes, in ascending process id.
QList<ProcessInfo> Processes();
std::int64_t CurrentProcessId();

QString ComputerName();
QString UserName();

// A new random GUID; false when the system could not make one.
bool CreateGuid(QUuid& guid);

// A line for whoever watches the program's diagnostics (standard error).
void OutputDebugString(const QString& text);

} // namespace shell
