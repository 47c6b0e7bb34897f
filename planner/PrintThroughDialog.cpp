/*
 * Runs a print dialog through a separately loaded module, looked up once beside the executable and
 * then in a modules folder under ../lib, and keeps the entry point or first error for every later
 * call. The caller's render function reaches the module as a context pointer behind a plain
 * callback, and the module's result code becomes a PrintOutcome.
 */
#include "planner/PrintThroughDialog.h"

#include "planner/PrintModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace planner {

namespace {

struct Module {
    PrintModuleEntry entry = nullptr;
    QString error;
};

// Loaded once, and kept: a print dialog may open again.
const Module& printModule()
{
    static const Module module = [] {
        Module m;
        const QString folder = QCoreApplication::applicationDirPath();
        for (const QString& place : {folder, folder + QStringLiteral("/../lib/focimo/modules")}) {
            QLibrary library(QDir(place).filePath(QString::fromLatin1(PrintModuleName)));
            if (!library.load()) {
                // Keeps only the first load failure, so the message names the place beside the
                // executable rather than the fallback.
                if (m.error.isEmpty())
                    m.error = library.errorString();
                continue;
            }
            m.entry = reinterpret_cast<PrintModuleEntry>(library.resolve(PrintModuleEntryName));
            if (m.entry)
                break;
            // A library that loads but lacks the entry point replaces the error, and the loop
            // tries the next place.
            m.error = library.errorString();
        }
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
    // Captures nothing, so it converts to a plain function pointer; context points at render,
    // which lives only for this call.
    const auto paint = [](QPagedPaintDevice* device, void* context) {
        return (*static_cast<const std::function<bool(QPagedPaintDevice&)>*>(context))(*device);
    };
    switch (module.entry(parent, &layout, &dialogName, &jobName, paint,
                         const_cast<void*>(static_cast<const void*>(&render)))) {
    case PrintModulePrinted:
        return PrintOutcome::Printed;
    case PrintModuleCancelled:
        return PrintOutcome::Cancelled;
    // Any code other than printed or cancelled counts as a failure.
    default:
        return PrintOutcome::Failed;
    }
}

} // namespace planner
