// The printing module: the print dialog and the printer, which need the
// toolkit's print support. The program loads it on the first print
// (PrintThroughDialog), so that a start does not load that library.
#include "planner/report/PrintModule.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

extern "C" Q_DECL_EXPORT int focimo_print_through_dialog(QWidget* parent, const QPageLayout* layout,
                                                         const QString* dialogName, const QString* jobName,
                                                         planner::PrintModulePainter paint, void* context)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(*layout);
    printer.setDocName(*dialogName);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return planner::PrintModuleCancelled;
    if (!printer.isValid())
        return planner::PrintModuleFailed;
    printer.setDocName(*jobName);
    return paint(&printer, context) ? planner::PrintModulePrinted : planner::PrintModuleFailed;
}
