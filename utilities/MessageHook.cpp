/*
 * Keeps the message and beep hooks in function-local statics guarded by one mutex. Each call
 * copies the hook under the lock and runs the copy after releasing it. So a hook may itself
 * install hooks without deadlock, and a replacement never disturbs a call already running.
 */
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

TBeepHook& beepHook()
{
    static TBeepHook h;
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
    // Indexed by the TMessageKind value, so these names must stay in the enum's order.
    static const char* const Kinds[] = {"Information", "Warning", "Error"};
    shell::OutputDebugString(QStringLiteral("%1: %2: %3").arg(QLatin1String(Kinds[int(kind)]), title, text));
}

TBeepHook SetBeepHook(TBeepHook newHook)
{
    std::lock_guard lock(g_hookMutex);
    std::swap(beepHook(), newHook);
    return newHook;
}

void HookedBeep(int frequency, int durationMs)
{
    TBeepHook current;
    {
        std::lock_guard lock(g_hookMutex);
        current = beepHook();
    }
    if (current)
        current(frequency, durationMs);
}
