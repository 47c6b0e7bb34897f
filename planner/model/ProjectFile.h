#pragma once

// The project file of a camera plan: JSON, described with an example in
// docs/project-format.md. Written whole through shell::ReplaceFile (the old
// file or the new one, never a torn one). Reading checks everything before
// it hands over anything: a file that is not a plan, is damaged, holds a
// value of the wrong type or out of range, is too big, or was written for a
// newer format gives a message that names the file and what is wrong, and
// the project passed in stays as it was.

#include "planner/model/PlanProject.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace planner {

inline constexpr const char* ProjectFormatName = "focimo-plan";
// Raised only when an older program would misread a file; members added
// beside the known ones keep the version (older programs keep them as
// they are).
inline constexpr int ProjectFormatVersion = 2; // 2: the site plan
inline constexpr qint64 MaxProjectFileBytes = 32 * 1024 * 1024;
inline constexpr int MaxProjectCameras = 100000;

// The file's text: UTF-8, a camera a line.
QByteArray ProjectToJson(const PlanProject& project);
// Reads the text of a file called fileName (for the messages) into
// project; false with the reason in *error, project untouched.
bool ProjectFromJson(QByteArrayView bytes, const QString& fileName, PlanProject& project, QString* error = nullptr);

bool ReadProjectFile(const QString& path, PlanProject& project, QString* error = nullptr);
bool WriteProjectFile(const QString& path, const PlanProject& project, QString* error = nullptr);

} // namespace planner
