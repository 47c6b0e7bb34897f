/*
 * Finds the version record in an ELF image through a reader callback. ParseVersionNote checks the
 * ELF identification and picks the 32- or 64-bit layout and byte order. It then walks the
 * program-header table, and after it the section-header table, for note entries. scanNotes decodes
 * the first matching entry in each note block it is handed. The memory and file overloads differ
 * only in their reader, and a failed read only skips that table or entry.
 */
#include "platform/shell/VersionNote.h"

#include "platform/shell/RegularFile.h"

#include <QFile>

namespace shell {

namespace {

// Cap (1 MiB) on any single header table or note block; larger ones are skipped.
constexpr std::uint64_t MaxNoteBlock = 1u << 20;
constexpr int MaxHeaders = 4096;
// The standard ELF type values that mark a note in a program header and in a section header.
constexpr std::uint32_t PT_NOTE = 4;
constexpr std::uint32_t SHT_NOTE = 7;

// Holds a reference, so it must not outlive the array; get does no range check, so callers test
// has first or rely on sizes already checked.
class Bytes {
public:
    Bytes(const QByteArray& b, bool bigEndian) : m_b(b), m_big(bigEndian) { }
    bool has(std::uint64_t at, std::uint64_t n) const
    {
        // Written as a subtraction so that at + n cannot overflow.
        return at <= std::uint64_t(m_b.size()) && n <= std::uint64_t(m_b.size()) - at;
    }
    std::uint64_t get(std::uint64_t at, int n) const
    {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) {
            // Builds the value most significant byte first: for bytes 01 02 with n = 2,
            // little-endian reads index 1 then 0 and gives 0x0201.
            const std::uint64_t byte = std::uint8_t(m_b[qsizetype(at) + (m_big ? i : n - 1 - i)]);
            v = (v << 8) | byte;
        }
        return v;
    }
    std::uint32_t u32(std::uint64_t at) const { return std::uint32_t(get(at, 4)); }
    const QByteArray& raw() const { return m_b; }

private:
    const QByteArray& m_b;
    bool m_big;
};

std::optional<VersionRecord> scanNotes(const QByteArray& block, bool big, std::uint64_t align)
{
    const Bytes b(block, big);
    // Only 8 is kept; 0, 1 or any other value pads to 4, so with 4, up(7) is 8.
    align = align == 8 ? 8 : 4;
    const auto up = [align](std::uint64_t v) { return (v + align - 1) / align * align; };
    std::uint64_t at = 0;
    // Fewer than the 12 bytes of an entry's three words ends the walk; a name or descriptor
    // running past the block abandons the whole block.
    while (b.has(at, 12)) {
        const std::uint64_t namesz = b.u32(at);
        const std::uint64_t descsz = b.u32(at + 4);
        const std::uint32_t type = b.u32(at + 8);
        const std::uint64_t name = at + 12;
        if (!b.has(name, namesz))
            return std::nullopt;
        const std::uint64_t desc = name + up(namesz);
        if (!b.has(desc, descsz))
            return std::nullopt;
        // Seven name bytes are the owner string with its terminating zero; 20 descriptor bytes are
        // the five words of VersionRecord.
        if (type == VersionNoteType && namesz == 7 && descsz == 20
            && block.mid(qsizetype(name), 7) == QByteArray("Focimo", 7)) {
            return VersionRecord{b.u32(desc), b.u32(desc + 4), b.u32(desc + 8), b.u32(desc + 12), b.u32(desc + 16)};
        }
        // at grows by at least 12 on each pass, so the walk always ends.
        at = desc + up(descsz);
    }
    return std::nullopt;
}

} // namespace

std::optional<VersionRecord> ParseVersionNote(const ByteReader& read)
{
    // A 32-bit file may be shorter than 64 bytes, so the 52-byte read is the fallback.
    const auto ident = read(0, 64);
    const auto header = ident ? ident : read(0, 52);
    if (!header
        || !header->startsWith("\x7f"
                               "ELF"))
        return std::nullopt;
    // Class 1 or 2 means 32- or 64-bit; data 1 or 2 means little- or big-endian.
    const int cls = header->at(4);
    const int data = header->at(5);
    if ((cls != 1 && cls != 2) || (data != 1 && data != 2))
        return std::nullopt;
    const bool is64 = cls == 2;
    const bool big = data == 2;
    // A 52-byte fallback read cannot hold a 64-bit header.
    if (header->size() < (is64 ? 64 : 52))
        return std::nullopt;
    const Bytes h(*header, big);
    const int word = is64 ? 8 : 4;

    struct Table {
        std::uint64_t offset;
        std::uint64_t entSize;
        std::uint64_t count;
        std::uint32_t noteType;
        std::uint64_t typeAt, offsetAt, sizeAt, alignAt;
    };
    const Table tables[] = {
        // Program headers first: notes the loader maps survive stripping.
        {h.get(is64 ? 32 : 28, word), h.get(is64 ? 54 : 42, 2), h.get(is64 ? 56 : 44, 2), PT_NOTE, 0,
         std::uint64_t(is64 ? 8 : 4), std::uint64_t(is64 ? 32 : 16), std::uint64_t(is64 ? 48 : 28)},
        {h.get(is64 ? 40 : 32, word), h.get(is64 ? 58 : 46, 2), h.get(is64 ? 60 : 48, 2), SHT_NOTE, 4,
         std::uint64_t(is64 ? 24 : 16), std::uint64_t(is64 ? 32 : 20), std::uint64_t(is64 ? 48 : 32)},
    };
    for (const Table& t : tables) {
        // alignAt is the last field read, so this minimum keeps every entry read inside entries; a
        // 64-bit program header needs 48 + 8 = 56.
        const std::uint64_t needed = t.alignAt + word;
        if (t.offset == 0 || t.count == 0 || t.entSize < needed || t.count > MaxHeaders
            || t.entSize * t.count > MaxNoteBlock)
            continue;
        const auto entries = read(t.offset, t.entSize * t.count);
        if (!entries)
            continue;
        const Bytes e(*entries, big);
        for (std::uint64_t i = 0; i < t.count; ++i) {
            const std::uint64_t base = i * t.entSize;
            if (e.u32(base + t.typeAt) != t.noteType)
                continue;
            const std::uint64_t off = e.get(base + t.offsetAt, word);
            const std::uint64_t size = e.get(base + t.sizeAt, word);
            if (size == 0 || size > MaxNoteBlock)
                continue;
            const auto block = read(off, size);
            if (!block)
                continue;
            // The first matching note wins; otherwise the next entry is tried.
            if (auto rec = scanNotes(*block, big, e.get(base + t.alignAt, word)))
                return rec;
        }
    }
    return std::nullopt;
}

std::optional<VersionRecord> ParseVersionNote(const QByteArray& image)
{
    return ParseVersionNote([&image](std::uint64_t offset, std::uint64_t length) -> std::optional<QByteArray> {
        const std::uint64_t size = std::uint64_t(image.size());
        // A read past the end of a prefix image fails and only skips that table or entry.
        if (offset > size || length > size - offset)
            return std::nullopt;
        return image.mid(qsizetype(offset), qsizetype(length));
    });
}

std::optional<VersionRecord> ReadVersionNote(const QString& path)
{
    // A FIFO or a device named here never blocks or feeds the parser.
    QFile file;
    if (!OpenRegularFile(file, path))
        return std::nullopt;
    return ParseVersionNote([&file](std::uint64_t offset, std::uint64_t length) -> std::optional<QByteArray> {
        const std::uint64_t size = std::uint64_t(file.size());
        if (offset > size || length > size - offset || !file.seek(qint64(offset)))
            return std::nullopt;
        QByteArray b = file.read(qint64(length));
        // A short read counts as failure, so the parser never sees fewer bytes than it asked for.
        if (std::uint64_t(b.size()) != length)
            return std::nullopt;
        return b;
    });
}

} // namespace shell
