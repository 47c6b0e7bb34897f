#pragma once

// The warning beep, unless the setting "DisableBeep" is set.
void SettingsBeep(int frequency, int durationMs);
