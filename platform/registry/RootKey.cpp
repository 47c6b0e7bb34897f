/*
 * Maps the four predefined root keys to their full names and back; the reverse lookup also accepts
 * the short forms and ignores surrounding spaces and letter case.
 */
#include "platform/registry/RootKey.h"

namespace registry {

QString RootKeyName(HKEY root)
{
    switch (static_cast<std::uint32_t>(root)) {
    case 0x80000000u:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case 0x80000001u:
        return QStringLiteral("HKEY_CURRENT_USER");
    case 0x80000002u:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case 0x80000003u:
        return QStringLiteral("HKEY_USERS");
    default:
        // Any other value, such as one cast from another number, gets an empty name.
        return {};
    }
}

std::optional<HKEY> RootKeyFromName(const QString& name)
{
    // Trimmed and upper-cased once, so " hkcu " and "Hkey_Current_User" both match.
    const QString n = name.trimmed().toUpper();
    if (n == u"HKEY_CLASSES_ROOT" || n == u"HKCR")
        return HKEY_CLASSES_ROOT;
    if (n == u"HKEY_CURRENT_USER" || n == u"HKCU")
        return HKEY_CURRENT_USER;
    if (n == u"HKEY_LOCAL_MACHINE" || n == u"HKLM")
        return HKEY_LOCAL_MACHINE;
    if (n == u"HKEY_USERS" || n == u"HKU")
        return HKEY_USERS;
    return std::nullopt;
}

} // namespace registry
