/*
 * Supplies the built-in branding's folder paths: the program-data folder, ending in a slash, and
 * the configured video folder.
 */
#include "customisation/LumCustomDefaults.h"

#include "platform/shell/Shell.h"
#include "utilities/ConfigConstants.h"

namespace lumdefaults {

QString ProgramFolder()
{
    QString path = shell::FolderPath(shell::Folder::ProgramData);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString CurrentVideoFolder()
{
    return cfgVideoFolder;
}

} // namespace lumdefaults
