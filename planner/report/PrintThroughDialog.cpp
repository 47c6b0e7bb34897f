/*
 * Runs a print through the printing module, which is loaded on the first call: the module shows
 * the dialog and drives the printer, then calls back through a plain function pointer into the
 * caller's render, and the code it returns becomes a PrintOutcome.
 */
#include "planner/report/PrintThroughDialog.h"

#include "planner/drawings/ModuleLoader.h"
#include "planner/report/PrintModule.h"

namespace planner {

namespace {

struct Module {
    PrintModuleEntry entry = nullptr;
    QString error;
};

// Loaded once, and kept: a print dialog may open again.
const Module& printModule()
{
    // Initialised once, even when several threads call it; a failed load is kept too, so every
    // later print reports the same reason without trying again.
    static const Module module = [] {
        Module m;
        const std::vector<void*> entries = LoadModuleEntries(PrintModuleName, {PrintModuleEntryName}, &m.error);
        if (!entries.empty())
            m.entry = reinterpret_cast<PrintModuleEntry>(entries[0]);
        return m;
    }();
    return module;
}

} // namespace

PrintOutcome PrintThroughDialog(QWidget* parent, const QPageLayout& layout, const QString& dialogName,
                                const QString& jobName, const std::function<bool(QPagedPaintDevice&)>& render,
                                QString* why)
{
    const Module& module = printModule();
    if (!module.entry) {
        if (why)
            *why = QStringLiteral("the printing module could not be loaded: %1").arg(module.error);
        return PrintOutcome::Unavailable;
    }
    // Captures nothing, so it converts to a PrintModulePainter; the context is the address of
    // render, cast back to it here.
    const auto paint = [](QPagedPaintDevice* device, void* context) {
        return (*static_cast<const std::function<bool(QPagedPaintDevice&)>*>(context))(*device);
    };
    switch (module.entry(parent, &layout, &dialogName, &jobName, paint,
                         const_cast<void*>(static_cast<const void*>(&render)))) {
    case PrintModulePrinted:
        return PrintOutcome::Printed;
    case PrintModuleCancelled:
        return PrintOutcome::Cancelled;
    // Any code other than Printed or Cancelled counts as Failed.
    default:
        return PrintOutcome::Failed;
    }
}

} // namespace planner
