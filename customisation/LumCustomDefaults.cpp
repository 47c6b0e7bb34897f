#include "customisation/LumCustomDefaults.h"

#include "utilities/ConfigConstants.h"

#include <QCoreApplication>

namespace lumdefaults {

QString ProgramFolder()
{
    QString path = QCoreApplication::applicationDirPath();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString CurrentVideoFolder()
{
    return cfgVideoFolder;
}

} // namespace lumdefaults
