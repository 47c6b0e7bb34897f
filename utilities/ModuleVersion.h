#pragma once

#include <cstdint>

// Version record of an executable or library; also the first field of the
// kernel message record, so its layout is fixed.
struct TModuleVersion {
    std::uint32_t MajorVers = 0;
    std::uint32_t MinorVers = 0;
    std::uint32_t Release = 0;
    std::uint32_t Build = 0;
    // 1 debug, 2 pre-release, 4 patched, 8 private build,
    // 16 information inferred, 32 special build.
    std::uint32_t FileFlags = 0;

    bool operator==(const TModuleVersion&) const = default;
};

static_assert(sizeof(TModuleVersion) == 20);
