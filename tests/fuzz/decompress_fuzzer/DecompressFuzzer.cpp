// Decompression of received payloads, with a small output limit so that
// expanding inputs are refused quickly.
#include "utilities/Compression.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<std::uint8_t[]> out;
    std::size_t length = 0;
    DecompressBuffer(data, size, out, length, 1 << 20);
    if (length > (1 << 20) || (length > 0 && !out))
        std::abort();
    if (length > 0) {
        // What came out goes back in and out again unchanged.
        auto packed = std::make_unique<char[]>(CompressBound(length));
        const std::size_t n = CompressToBuffer(out.get(), length, packed.get(), CompressBound(length));
        std::unique_ptr<std::uint8_t[]> again;
        std::size_t againLength = 0;
        DecompressBuffer(packed.get(), n, again, againLength, 1 << 20);
        if (againLength != length || std::memcmp(again.get(), out.get(), length) != 0)
            std::abort();
    }
    return 0;
}
