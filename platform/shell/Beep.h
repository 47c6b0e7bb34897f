#pragma once

#include <functional>

namespace shell {

// The system's warning beep (what Windows calls MessageBeep). Tests and
// headless runs can watch it through an observer, since the offscreen
// platform makes no sound.
void MessageBeep();

// Replaces the observer called on every beep; returns the previous one.
std::function<void()> SetBeepObserver(std::function<void()> observer);

} // namespace shell
