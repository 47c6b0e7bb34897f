/*
 * Finds a top-level window for a process id. This can only succeed for this process, and only when
 * a QApplication is running, not just a core application.
 */
#include "utilities/ProcessWindow.h"

#include "platform/shell/Shell.h"

#include <QApplication>
#include <QWidget>

QWidget* FindProcessWindow(std::int64_t processId)
{
    if (processId != shell::CurrentProcessId() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if ((type == Qt::Window || type == Qt::Dialog) && qstrcmp(w->metaObject()->className(), "TApplication") != 0)
            return w;
    }
    return nullptr;
}
