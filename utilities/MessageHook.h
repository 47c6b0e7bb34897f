#pragma once

// Libraries that need Qt Core only (the tracer, the kernel client) must at
// times show a person a message, for example the tracer when it has no list
// to write to, or sound the warning beep. They call ShowMessage and
// HookedBeep; a Widgets library (the message dialogs) installs the window
// that shows a message and the beep. Until one is installed a message goes
// to the debugger output and a beep is not sounded.

#include <QString>

#include <functional>

enum class TMessageKind {
    mkInformation,
    mkWarning,
    mkError,
};

using TMessageHook = std::function<void(TMessageKind kind, const QString& title, const QString& text)>;

// Installs the hook that shows messages; returns the one it replaces. An
// empty hook restores the debugger output.
TMessageHook SetMessageHook(TMessageHook hook);

// Shows the message through the installed hook, on the calling thread.
void ShowMessage(TMessageKind kind, const QString& title, const QString& text);

using TBeepHook = std::function<void(int frequency, int durationMs)>;

// Installs the hook that sounds a beep; returns the one it replaces.
TBeepHook SetBeepHook(TBeepHook hook);

// Sounds a beep through the installed hook, on the calling thread.
void HookedBeep(int frequency, int durationMs);
