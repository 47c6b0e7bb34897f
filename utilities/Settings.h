#pragma once

#include "platform/registry/RootKey.h"

#include <QString>

// The settings lookup: where setting `number` lives (root key, key path of
// the configuration constants, value name with the caller's suffix where the
// setting takes one). False for numbers it does not know (24, and any
// outside 0..30).
bool GetSettingInfo(int number, HKEY& root, QString& keyPath, const QString& suffix, QString& valueName);

// A setting as a Boolean (an integer value, non-zero meaning true). A value
// name that is not blank replaces the table's. The default comes back for
// unknown numbers, missing keys or values, and values of other kinds.
bool ReadSettingBool(int number, bool defaultValue, const QString& valueName);
