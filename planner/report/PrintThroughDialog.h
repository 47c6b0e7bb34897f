#pragma once

#include <QString>

#include <functional>

class QPageLayout;
class QPagedPaintDevice;
class QWidget;

namespace planner {

enum class PrintOutcome {
    Printed,
    Cancelled,
    Failed,
    Unavailable
};

// Shows the print dialog for a printer set up with the layout (the dialog
// shows dialogName), and once the user has chosen a printer, names the job
// jobName and paints the pages through render (false: nothing could be
// painted). The toolkit's print support is loaded with the printing module
// (focimo_print, beside the program or in ../lib/focimo/modules) on the first print
// rather than at every start; without the module the outcome is Unavailable
// with the reason in *why.
PrintOutcome PrintThroughDialog(QWidget* parent, const QPageLayout& layout, const QString& dialogName,
                                const QString& jobName, const std::function<bool(QPagedPaintDevice&)>& render,
                                QString* why = nullptr);

} // namespace planner
