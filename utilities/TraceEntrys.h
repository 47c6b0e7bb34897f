#pragma once

// The trace ring as it lies in a log file and in every process's view of it.
// The bytes are the interface: a log file written on one machine is read on
// another, so the layout is little-endian and checked field by field below.

#include <bit>
#include <cstddef>
#include <cstdint>

constexpr int TraceSlots = 3000;
constexpr std::size_t TraceModuleNameSize = 35;
constexpr std::size_t TraceObjectNameSize = 35;
constexpr std::size_t TraceMsgSize = 200;

struct TEntry {
    std::uint32_t Nr; // continuous number; 0 in a slot that holds no entry
    std::uint32_t Padding1;
    double Time; // local time, days since 30 December 1899
    char ModuleName[TraceModuleNameSize]; // UTF-8, zero-terminated when shorter
    char ObjectName[TraceObjectNameSize];
    char Msg[TraceMsgSize];
    std::uint8_t Padding2[2];
};

// One byte per slot rather than bool: a damaged file may hold any value.
using TNewLst = std::uint8_t[TraceSlots];
using TEntrys = TEntry[TraceSlots];

struct TTraceEntrys {
    std::int32_t Count; // valid entries, 0..3000
    std::int32_t LineNr; // slot of the newest entry, 1..3000; 0 when empty
    std::int32_t ContinuousNr; // number of the newest entry, 1..100000000
    TNewLst NewEntry; // NewEntry[k - 1]: slot k written since the last full read
    std::uint8_t Padding[4];
    TEntrys Entry; // slot k is Entry[k - 1]
};

static_assert(std::endian::native == std::endian::little, "the trace ring's bytes are little-endian");
static_assert(sizeof(double) == 8 && alignof(double) == 8);
static_assert(offsetof(TEntry, Time) == 8);
static_assert(offsetof(TEntry, ModuleName) == 16);
static_assert(offsetof(TEntry, ObjectName) == 51);
static_assert(offsetof(TEntry, Msg) == 86);
static_assert(sizeof(TEntry) == 288);
static_assert(offsetof(TTraceEntrys, LineNr) == 4);
static_assert(offsetof(TTraceEntrys, ContinuousNr) == 8);
static_assert(offsetof(TTraceEntrys, NewEntry) == 12);
static_assert(offsetof(TTraceEntrys, Entry) == 3016);
static_assert(sizeof(TTraceEntrys) == 867016);
