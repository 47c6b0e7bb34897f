/*
 * Thin wrappers over the shell's computer name, user name and GUID calls, with the names cut to
 * 1023 characters.
 */
#include "utilities/SystemUtils.h"

#include "platform/shell/Shell.h"

namespace {
// The names came from buffers of 1024 characters.
constexpr qsizetype NameBuffer = 1023;
} // namespace

QString GetComputerNameStr()
{
    return shell::ComputerName().left(NameBuffer);
}

QString GetUserNameStr()
{
    return shell::UserName().left(NameBuffer);
}

bool CreateNewGuid(QUuid& guid)
{
    return shell::CreateGuid(guid);
}

bool SameGuid(const QUuid& a, const QUuid& b)
{
    // Compares the 16 bytes in RFC 4122 order.
    return a.toRfc4122() == b.toRfc4122();
}
