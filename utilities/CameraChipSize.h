#pragma once

#include <cstdint>

// Image-sensor sizes in inch formats. The ordinal values are stored with the
// calculator's list entries and passed to the lens model, so the order (not
// sorted by size) is part of the interface.
enum TCameraChipSize : std::uint8_t {
    ccsNONE = 0,
    css1,
    ccs2_3,
    ccs1_1_7,
    ccs1_1_8,
    ccs1_2,
    ccs1_2_3,
    ccs1_2_5,
    ccs1_2_7,
    ccs1_3,
    ccs1_3_2,
    ccs1_3_6,
    ccs1_4,
    ccs1_8,
    ccs1_2_8,
    ccs1_6,
};

inline constexpr int ChipSizeCount = 16;
