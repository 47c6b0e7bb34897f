/*
 * Wraps zlib for one-shot compression and for inflating a whole stream into a buffer the caller
 * then owns. CompressToBuffer goes through a scratch buffer of zlib's worst-case size, so the
 * destination is written only when the result fits. CompressInPlace writes straight into a
 * destination the caller sized with CompressBound. DecompressBuffer inflates in 16 KiB chunks and
 * stops as a failure once the output would pass maxLength.
 */
#include "utilities/Compression.h"

#include <zlib.h>

#include <cstring>
#include <limits>
#include <vector>

std::size_t CompressBound(std::size_t sourceLength)
{
    return compressBound(uLong(sourceLength));
}

std::size_t CompressToBuffer(const void* source, std::size_t sourceLength, void* destination, std::size_t capacity)
{
    if (!source || !destination || sourceLength > std::numeric_limits<uLong>::max())
        return 0;
    // compress2 never writes past this scratch buffer, and only outLength bytes reach the
    // destination, after the capacity check.
    std::vector<Bytef> out(compressBound(uLong(sourceLength)));
    uLongf outLength = uLongf(out.size());
    if (compress2(out.data(), &outLength, static_cast<const Bytef*>(source), uLong(sourceLength), Z_DEFAULT_COMPRESSION)
            != Z_OK
        || outLength > capacity)
        return 0;
    std::memcpy(destination, out.data(), outLength);
    return outLength;
}

void DecompressBuffer(const void* source, std::size_t sourceLength, std::unique_ptr<std::uint8_t[]>& buffer,
                      std::size_t& length, std::size_t maxLength)
{
    buffer.reset();
    length = 0;
    if (!source)
        return;
    if (sourceLength > std::numeric_limits<uInt>::max())
        return;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return;
    zs.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(source));
    zs.avail_in = uInt(sourceLength);
    std::vector<std::uint8_t> out;
    std::uint8_t chunk[16384];
    int rc = Z_OK;
    do {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        // Z_OK always means progress; truncated input ends in Z_BUF_ERROR.
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        const std::size_t got = sizeof chunk - zs.avail_out;
        // out never grows past maxLength, so the subtraction cannot wrap. With maxLength 20000 and
        // 16384 bytes already held, a second full chunk of 16384 exceeds the 3616 left and the
        // inflate ends as a failure.
        if (got > maxLength - out.size()) {
            rc = Z_MEM_ERROR;
            break;
        }
        out.insert(out.end(), chunk, chunk + got);
    } while (rc != Z_STREAM_END);
    inflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return;
    // An empty but complete stream still gets a one-byte buffer. So success leaves buffer set and
    // failure leaves it null, both with length 0.
    buffer = std::make_unique<std::uint8_t[]>(out.size() ? out.size() : 1);
    if (!out.empty())
        std::memcpy(buffer.get(), out.data(), out.size());
    length = out.size();
}

void CompressInPlace(const void* source, void* destination, std::size_t& length)
{
    if (!source || !destination || length > std::numeric_limits<uLong>::max()) {
        length = 0;
        return;
    }
    uLongf outLength = compressBound(uLong(length));
    if (compress2(static_cast<Bytef*>(destination), &outLength, static_cast<const Bytef*>(source), uLong(length),
                  Z_DEFAULT_COMPRESSION)
        != Z_OK)
        outLength = 0;
    length = outLength;
}
