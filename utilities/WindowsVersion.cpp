#include "utilities/WindowsVersion.h"

#include "platform/registry/RegistryStore.h"

std::uint8_t GetWindowsVersion()
{
    // Code 14 (the newest system of the table): account control can be in
    // force, and folders come from the shell's folder service.
    return 14;
}

bool IsUACEnabled()
{
    if (GetWindowsVersion() < 11)
        return false;
    // A user who cannot write the machine-wide store keeps the configuration
    // in the per-user one, as a user without administrative rights does.
    if (!registry::IsRootWritable(HKEY_LOCAL_MACHINE))
        return true;
    const auto key = registry::Key::Open(
        HKEY_LOCAL_MACHINE, QStringLiteral(R"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Policies\System\)"), false,
        registry::Key::Access::Write);
    if (!key)
        return false;
    const auto lua = key->ReadInteger(QStringLiteral("EnableLUA"));
    return lua && *lua != 0;
}

HKEY GetConfigRootKey()
{
    return IsUACEnabled() ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}
