#pragma once

#include "utilities/ModuleVersion.h"

#include <QString>

// The version record of a file; an empty (after trimming) name means the
// running executable. All zero when the file has none.
TModuleVersion GetModuleVersion(const QString& fileName);

// "1.2.3" or "1.2.3.4", then the flag words: "1.2.3.4 [Debug, Beta]".
QString VersionToString(const TModuleVersion& version, bool withBuild);

void GetModuleVersionString(QString& text, TModuleVersion& version, const QString& fileName);
