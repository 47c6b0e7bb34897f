#pragma once

// The utilities that need no widgets, in one include. Fonts.h,
// ProcessWindow.h and SettingsBeep.h belong to utilities_widgets.
#include "utilities/Compression.h"
#include "utilities/ConfigConstants.h"
#include "utilities/Folders.h"
#include "utilities/Formatters.h"
#include "utilities/KernelMsgName.h"
#include "utilities/MessageHook.h"
#include "utilities/ModuleVersion.h"
#include "utilities/Processes.h"
#include "utilities/Settings.h"
#include "utilities/StringCipher.h"
#include "utilities/SystemUtils.h"
#include "utilities/Versions.h"
#include "utilities/Waiting.h"
#include "utilities/WindowsVersion.h"
