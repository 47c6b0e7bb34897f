/*
 * Hands out the drawings module's two entry points, loading the module at most once per run and
 * keeping both the entries and any failure reason for every later call.
 */
#include "planner/site/DrawingModule.h"

#include "planner/drawings/ModuleLoader.h"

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
        const std::vector<void*> entries = LoadModuleEntries(
            DrawingModuleName, {DrawingModuleDecodeName, DrawingModuleWriteSvgName}, &l.Error);
        if (!entries.empty()) {
            l.Entries.Decode = reinterpret_cast<DrawingModuleDecode>(entries[0]);
            l.Entries.WriteSvg = reinterpret_cast<DrawingModuleWriteSvg>(entries[1]);
        }
        return l;
    }();
    // Decode alone decides whether the module counts as loaded; otherwise the kept reason goes to
    // *why.
    if (loaded.Entries.Decode)
        return &loaded.Entries;
    if (why)
        *why = QStringLiteral("the drawings module could not be loaded: %1").arg(loaded.Error);
    return nullptr;
}

} // namespace planner
