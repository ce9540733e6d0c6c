#pragma once

#include <cstdint>

namespace VEK {

/// A cell of the grid and a place within it.
struct LOCATION {
    static constexpr int32_t NOT_PLACED = -1;

    int32_t x = NOT_PLACED;  ///< the column
    int32_t y = NOT_PLACED;  ///< the row
    int32_t index = NOT_PLACED;
};

struct PHYS_LOCATION {
    static constexpr float NOT_PLACED = -1.0F;

    float x = NOT_PLACED;
    float y = NOT_PLACED;
};

}  // namespace VEK
