#include "utilities/SettingsBeep.h"

#include "platform/shell/Beep.h"
#include "utilities/Settings.h"

void SettingsBeep(int /*frequency*/, int /*durationMs*/)
{
    // The desktop has no tone of a given pitch; the system beep stands in.
    if (!ReadSettingBool(26, false, QString()))
        shell::MessageBeep();
}
