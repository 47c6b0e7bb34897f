#pragma once

#include <functional>

namespace benchsupport {

// Runs after the benchmarks, while the application object still lives (for
// fixtures that own widgets).
void AtShutdown(std::function<void()> cleanup);

} // namespace benchsupport
