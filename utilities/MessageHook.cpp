#include "utilities/MessageHook.h"

#include "platform/shell/Shell.h"

#include <mutex>

namespace {

std::mutex g_hookMutex;

TMessageHook& hook()
{
    static TMessageHook h;
    return h;
}

} // namespace

TMessageHook SetMessageHook(TMessageHook newHook)
{
    std::lock_guard lock(g_hookMutex);
    std::swap(hook(), newHook);
    return newHook;
}

void ShowMessage(TMessageKind kind, const QString& title, const QString& text)
{
    TMessageHook current;
    {
        std::lock_guard lock(g_hookMutex);
        current = hook();
    }
    if (current) {
        current(kind, title, text);
        return;
    }
    static const char* const Kinds[] = {"Information", "Warning", "Error"};
    shell::OutputDebugString(QStringLiteral("%1: %2: %3").arg(QLatin1String(Kinds[int(kind)]), title, text));
}
