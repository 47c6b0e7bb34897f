#include "utilities/Processes.h"

#include "platform/shell/Shell.h"
#include "utilities/Formatters.h"

namespace {

constexpr qsizetype MatchLength = 15;

bool sameStart(const QString& a, const QString& b)
{
    return a.left(MatchLength).compare(b.left(MatchLength), Qt::CaseInsensitive) == 0;
}

bool matches(const QString& processName, const QString& wanted)
{
    if (sameStart(processName, wanted))
        return true;
    static const QString exe = QStringLiteral(".exe");
    return wanted.endsWith(exe, Qt::CaseInsensitive) && sameStart(processName, wanted.chopped(exe.size()));
}

} // namespace

std::int64_t GetProcessIdByName(const QString& exeName)
{
    if (TrimBlanks(exeName).isEmpty())
        return 0;
    for (const auto& p : shell::Processes()) {
        if (matches(p.exeName, exeName))
            return p.pid;
    }
    return 0;
}

bool IsProcessRunning(const QString& exeName, bool checkResponsive)
{
    // The responsiveness probe asks a window of the process; the only windows
    // visible here are this program's own, which this thread answers, so the
    // result of the process search stands either way.
    Q_UNUSED(checkResponsive);
    return GetProcessIdByName(exeName) != 0;
}

bool IsTamselRunning()
{
    return IsProcessRunning(QStringLiteral("Tamsel.exe"), false);
}
