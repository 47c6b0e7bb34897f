#pragma once

// Libraries that need Qt Core only (the tracer, the kernel client) must at
// times show a person a message, for example the tracer when it has no list
// to write to. They call ShowMessage; a Widgets library (the message dialogs)
// installs the window that shows it. Until one is installed the message goes
// to the debugger output.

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
