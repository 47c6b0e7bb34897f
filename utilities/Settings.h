#pragma once

#include "platform/registry/RegistryStore.h"
#include "platform/registry/RootKey.h"

#include <QString>

// The settings lookup: where setting `number` lives (root key, key path of
// the configuration constants, value name with the caller's suffix where the
// setting takes one). False for numbers it does not know (24, and any
// outside 0..30).
bool GetSettingInfo(int number, HKEY& root, QString& keyPath, const QString& suffix, QString& valueName);

// A setting as a Boolean (an integer value, non-zero meaning true). A value
// name that is not blank replaces the table's. The default comes back for
// unknown numbers, missing keys or values, values of other kinds, and when
// the store cannot be read (LookUpSettingBool tells these apart).
bool ReadSettingBool(int number, bool defaultValue, const QString& valueName);

// The same setting, saying whether it is stored, not stored (unknown number,
// missing key or value, a value of another kind) or could not be read (a
// damaged or unreadable store), so that a caller never takes the last for
// the second.
registry::ReadResult<bool> LookUpSettingBool(int number, const QString& valueName);
