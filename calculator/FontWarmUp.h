#pragma once

#include <thread>

// Loads the font configuration (fontconfig's files and caches: a few
// milliseconds of reading and parsing) on a thread of its own while the
// toolkit connects to the display, which is mostly waiting for the display
// server; the first window's first text then finds it loaded instead of
// loading it itself. Where the build has no fontconfig it does nothing.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // Waits for the loading; call it before the first text is laid out, so
    // that the toolkit does not load a second configuration beside it.
    void Wait();

private:
    std::thread m_thread;
};
