/*
 * Returns the entries of the first library, beside the program or in the installed modules folder,
 * that loads and resolves them all; otherwise it reports the last resolve failure, or else the
 * first load failure.
 */
#include "planner/drawings/ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace planner {

std::vector<void*> LoadModuleEntries(const char* module, std::initializer_list<const char*> entries, QString* error)
{
    QString why;
    const QString folder = QCoreApplication::applicationDirPath();
    for (const QString& place : {folder, folder + QStringLiteral("/../lib/focimo/modules")}) {
        QLibrary library(QDir(place).filePath(QString::fromLatin1(module)));
        if (!library.load()) {
            if (why.isEmpty())
                why = library.errorString();
            continue;
        }
        std::vector<void*> found;
        for (const char* entry : entries) {
            found.push_back(reinterpret_cast<void*>(library.resolve(entry)));
            if (!found.back())
                break;
        }
        // The null entry is pushed before the break, so a missing last entry still leaves a
        // full-length vector; that is why back() is checked.
        if (found.size() == entries.size() && found.back())
            return found;
        why = library.errorString();
    }
    if (error)
        *error = why;
    return {};
}

} // namespace planner
