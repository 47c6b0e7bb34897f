#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// The predefined root keys of the settings store. The values are those the
// system has always used for them, so that they can be compared, stored and
// printed as before.
enum class HKEY : std::uint32_t {
};

inline constexpr HKEY HKEY_CLASSES_ROOT{0x80000000u};
inline constexpr HKEY HKEY_CURRENT_USER{0x80000001u};
inline constexpr HKEY HKEY_LOCAL_MACHINE{0x80000002u};
inline constexpr HKEY HKEY_USERS{0x80000003u};

namespace registry {

// "HKEY_CURRENT_USER" ... for a root key; empty for anything else.
QString RootKeyName(HKEY root);

// The root key with this name (letter case ignored; the short forms HKCU,
// HKLM, HKCR and HKU count too), or nothing.
std::optional<HKEY> RootKeyFromName(const QString& name);

} // namespace registry
