// The version record reader over any file contents.
#include "platform/shell/VersionNote.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray image = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)shell::ParseVersionNote(image);
    return 0;
}
