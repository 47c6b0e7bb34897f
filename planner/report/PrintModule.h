#pragma once

// The printing module's one entry point, shared by the module and its
// loader (PrintThroughDialog.cpp); nothing of the toolkit's print support is
// named here, so that the program does not link it.

class QPageLayout;
class QPagedPaintDevice;
class QString;
class QWidget;

namespace planner {

constexpr const char* PrintModuleName = "focimo_print";
constexpr const char* PrintModuleEntryName = "focimo_print_through_dialog";

enum PrintModuleResult {
    PrintModulePrinted = 0,
    PrintModuleCancelled = 1,
    PrintModuleFailed = 2
};

// Paints the pages onto the printer; false when nothing could be painted.
using PrintModulePainter = bool (*)(QPagedPaintDevice* device, void* context);
using PrintModuleEntry = int (*)(QWidget* parent, const QPageLayout* layout, const QString* dialogName,
                                 const QString* jobName, PrintModulePainter paint, void* context);

} // namespace planner
