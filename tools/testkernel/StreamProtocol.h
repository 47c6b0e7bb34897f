#pragma once

// The numbered two-way stream that focimo-testkernel plays with --stream,
// shared with the tests that play the module's side: message codes, the
// payload's numbers and the records of what the kernel did (see
// TestKernel.cpp).

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace stream {

inline constexpr std::uint32_t ClientMsg = 33380; // module to kernel
inline constexpr std::uint32_t ClientAck = 33381; // kernel to module
inline constexpr std::uint32_t KernelMsg = 33382; // kernel to module
inline constexpr std::uint32_t KernelAck = 33383; // module to kernel

// The first bytes of every payload. The module's messages carry start 0.
struct Numbers {
    std::uint32_t number; // n of the message or of the message acknowledged
    std::uint32_t start; // the kernel's start count
    std::uint32_t sent; // the sender's count of its messages
};

// One record of the kernel's file: a fixed size that divides a page, so that
// one write never straddles two and a kill leaves whole records only.
inline constexpr std::size_t RecordSize = 32;

struct Record {
    char kind[8] = {}; // "start", "recv", "got", "acked", "sent"
    std::uint32_t first = 0;
    std::uint32_t second = 0;
};

inline QByteArray FormatRecord(const char* kind, std::uint32_t first, std::uint32_t second = 0)
{
    char line[RecordSize + 1];
    std::snprintf(line, sizeof line, "%-7.7s %10u %10u  ", kind, first, second);
    line[RecordSize - 1] = '\n';
    return QByteArray(line, RecordSize);
}

// The whole records of a file's bytes; a record that is not one ends the
// list, and ok says so.
inline QList<Record> ParseRecords(const QByteArray& bytes, bool* ok = nullptr)
{
    QList<Record> records;
    if (ok)
        *ok = bytes.size() % qsizetype(RecordSize) == 0;
    for (qsizetype at = 0; at + qsizetype(RecordSize) <= bytes.size(); at += qsizetype(RecordSize)) {
        const QByteArray line = bytes.mid(at, qsizetype(RecordSize));
        Record r;
        unsigned first = 0;
        unsigned second = 0;
        if (line.back() != '\n' || std::sscanf(line.constData(), "%7s %u %u", r.kind, &first, &second) != 3) {
            if (ok)
                *ok = false;
            break;
        }
        r.first = first;
        r.second = second;
        records.append(r);
    }
    return records;
}

inline bool Is(const Record& r, const char* kind)
{
    return std::strcmp(r.kind, kind) == 0;
}

} // namespace stream
