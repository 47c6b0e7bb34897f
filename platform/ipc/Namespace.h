#pragma once

// Where the named objects of this user live, and how a name becomes a file.
//
// Named objects are small files in a folder that belongs to the user alone
// (mode 0700), on a memory file system: /dev/shm/focimo-<uid>. Two users'
// objects therefore never meet, and nobody else can open or plant one.
// FOCIMO_IPC_DIR moves the namespace to <dir>/objects and the log folder of
// the tracers to <dir>/logs, as FOCIMO_SETTINGS_DIR moves the store; the
// test main gives every test program its own.

#include <QByteArray>
#include <QString>

namespace ipc {

inline constexpr char NamespaceVariable[] = "FOCIMO_IPC_DIR";

// The object folder, created (0700) when missing. Empty, with the reason,
// when it cannot be made or is not the user's own. The first call for a
// folder in a process clears away the objects that killed processes left
// there (SharedObject::RemoveAbandoned).
QString ObjectFolder(QString* error = nullptr);

// The log folder that FOCIMO_IPC_DIR names, with a trailing separator, or
// empty when the variable is not set.
QString LogFolderOverride();

// The file name that stands for an object name. Names are free text (the
// system uses "Global\" prefixes, for example); every byte outside
// [A-Za-z0-9_-] and a leading dot are written as %XX, so that no name can
// leave the folder or meet another name. Empty when the result would be
// longer than a file name may be.
QString FileNameForObject(const QString& name);

// Makes a folder (and its parents) when missing; a folder made here is the
// owner's only. False when the path is not a folder afterwards.
bool MakeOwnFolder(const QString& path, QString* error = nullptr);

// Text of an errno value.
QString ErrorText(int error);

// Puts the text into *error when asked for; false, for "return SetError(…)".
bool SetError(QString* error, const QString& text);

// The path still names the file that fd has open (nobody removed or
// replaced it meanwhile).
bool SameFile(const QByteArray& path, int fd);

} // namespace ipc
