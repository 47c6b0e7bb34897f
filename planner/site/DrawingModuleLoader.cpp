#include "planner/site/DrawingModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QString>

namespace planner {

const DrawingModuleEntries* LoadDrawingModule(QString* why)
{
    struct Loaded {
        DrawingModuleEntries Entries;
        QString Error;
    };
    // Loaded once, and kept.
    static const Loaded loaded = [] {
        Loaded l;
        const QString folder = QCoreApplication::applicationDirPath();
        for (const QString& place : {folder, folder + QStringLiteral("/../lib/focimo/modules")}) {
            QLibrary library(QDir(place).filePath(QString::fromLatin1(DrawingModuleName)));
            if (!library.load()) {
                if (l.Error.isEmpty())
                    l.Error = library.errorString();
                continue;
            }
            l.Entries.Decode = reinterpret_cast<DrawingModuleDecode>(library.resolve(DrawingModuleDecodeName));
            l.Entries.WriteSvg = reinterpret_cast<DrawingModuleWriteSvg>(library.resolve(DrawingModuleWriteSvgName));
            if (l.Entries.Decode && l.Entries.WriteSvg)
                break;
            l.Entries = {};
            l.Error = library.errorString();
        }
        return l;
    }();
    if (loaded.Entries.Decode)
        return &loaded.Entries;
    if (why)
        *why = QStringLiteral("the drawings module could not be loaded: %1").arg(loaded.Error);
    return nullptr;
}

} // namespace planner
