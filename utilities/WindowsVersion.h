#pragma once

#include "platform/registry/RootKey.h"

#include <cstdint>

// The version code of the running system, in the codes the callers compare
// (7 or 9 and above: the shell's folder service; 11 and above: account
// control can be in force). This platform reports 14, the newest code.
std::uint8_t GetWindowsVersion();

// True when user account control is in force: here, when the machine-wide
// settings store is not writable by this user, or its policy value
// "EnableLUA" is set.
bool IsUACEnabled();

// HKEY_CURRENT_USER when IsUACEnabled, otherwise HKEY_LOCAL_MACHINE.
HKEY GetConfigRootKey();
