#pragma once

#include <functional>

namespace benchsupport {

// Runs after the benchmarks, while the application object still lives (for
// fixtures that own widgets).
void AtShutdown(std::function<void()> cleanup);

// One T for all benchmarks of a program: made on first use, freed by
// AtShutdown.
template<typename T>
T& Shared()
{
    static T* const made = [] {
        auto* t = new T;
        AtShutdown([t] { delete t; });
        return t;
    }();
    return *made;
}

} // namespace benchsupport
