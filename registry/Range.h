#pragma once

#include <cstdint>

// Bounds for clamping integer reads, both inclusive.
struct TRange {
    std::int32_t min = 0;
    std::int32_t max = 0;
};
