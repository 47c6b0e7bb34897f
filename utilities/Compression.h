#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// zlib-format compression at the default level.

// The compressed length, or 0 when source or destination is missing or the
// result would not fit into the capacity (nothing is copied then).
std::size_t CompressToBuffer(const void* source, std::size_t sourceLength, void* destination, std::size_t capacity);

// Inflates into a new buffer owned by the caller. A missing source gives no
// buffer and length 0; damaged data, or more than maxLength bytes, length 0.
inline constexpr std::size_t DefaultMaxDecompressed = std::size_t(256) << 20;
void DecompressBuffer(const void* source, std::size_t sourceLength, std::unique_ptr<std::uint8_t[]>& buffer,
                      std::size_t& length, std::size_t maxLength = DefaultMaxDecompressed);

// Compresses length bytes of source into destination, which the caller
// makes large enough (CompressBound), and sets length to the result; 0 on
// failure.
void CompressInPlace(const void* source, void* destination, std::size_t& length);
std::size_t CompressBound(std::size_t sourceLength);
