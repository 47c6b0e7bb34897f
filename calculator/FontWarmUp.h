#pragma once

// Loads the font configuration (fontconfig's files and caches: a few
// milliseconds of reading and parsing). The program calls it on its start-up
// thread (SettingsWarmUp) while the toolkit connects to the display, which
// is mostly waiting for the display server; the first window's first text
// then finds it loaded instead of loading it itself. The configuration is
// made once for the process, whichever thread asks first, so it must have
// returned before the first text is laid out, or the toolkit loads a second
// one beside it. Where the build has no fontconfig it does nothing.
void WarmUpFontConfiguration();
