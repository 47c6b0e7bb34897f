#pragma once

#include <cstdint>

// Trace types: which shared ring a tracer writes to. The values are shared
// between processes (they select the ring's names), so the order is fixed.
enum TTracerTyp : std::uint8_t {
    tNone,
    tDebug,
    tError,
    tLog,
    tIPCamError,
    tInfoLog,
    tHDSmart,
    tAlarmConfirmed,
    tCustomLog,
};

// Where a tracer puts the log file of the next trace type it opens.
enum TTracePath : std::uint8_t {
    tpNone,
    tpWindows,
    tpApplication,
    tpCommonProgFiles,
};
