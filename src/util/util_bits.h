#pragma once

#include <cstddef>
#include <cstdint>

namespace UTIL {

/// The number of bits that are set. Not every x86-64 has an instruction for this, and without one the standard
/// library makes a call, which costs several times these few steps where nodes are ranked by a bitmap.
inline size_t count_bits(uint64_t bits) {
    bits -= bits >> 1 & 0x5555555555555555;
    bits = (bits & 0x3333333333333333) + (bits >> 2 & 0x3333333333333333);
    return ((bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0F) * 0x0101010101010101 >> 56;
}

}  // namespace UTIL
