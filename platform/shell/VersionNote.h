#pragma once

// The version record of an executable. Our executables carry it in an ELF
// note written by the build (cmake/VersionNote.cmake): owner "Focimo", type
// VersionNoteType, five 32-bit words major, minor, release, build, flags.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace shell {

inline constexpr std::uint32_t VersionNoteType = 0x464f5631; // "FOV1"

struct VersionRecord {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t release = 0;
    std::uint32_t build = 0;
    std::uint32_t flags = 0;
    bool operator==(const VersionRecord&) const = default;
};

// The record of an ELF file; nothing when the file cannot be read, is no ELF
// file or has no such note.
std::optional<VersionRecord> ReadVersionNote(const QString& path);

// The same over an ELF image in memory (whole or any prefix of it).
std::optional<VersionRecord> ParseVersionNote(const QByteArray& image);

// The parser over any source of bytes: read(offset, length) gives exactly
// that many bytes or nothing.
using ByteReader = std::function<std::optional<QByteArray>(std::uint64_t offset, std::uint64_t length)>;
std::optional<VersionRecord> ParseVersionNote(const ByteReader& read);

} // namespace shell
