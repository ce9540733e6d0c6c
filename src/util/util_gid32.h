#pragma once

#include <iosfwd>
#include <memory>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "util/util_gid_packing.h"

namespace UTIL {

/// A 32-bit GID has one of two layouts. From the top, that of a GLOBAL type is a set bit, the index of its cell, the
/// index of its type, and i. Any other is a clear bit, the xyzt index, which stands for both cell and type, and i.
struct GID32_BITS {
    static constexpr uint32_t GLOBAL_FLAG = 0x80000000;
    static constexpr int XYZ_SHIFT = 14;
    static constexpr uint32_t XYZ_MASK = 0x1FFFF;
    static constexpr int TYPE_SHIFT = 10;
    static constexpr uint32_t TYPE_MASK = 0xF;
    static constexpr uint32_t XYZ_I_MASK = 0x3FF;

    static constexpr int XYZT_SHIFT = 13;
    static constexpr uint32_t XYZT_MASK = 0x3FFFF;
    static constexpr uint32_t XYZT_I_MASK = 0x1FFF;

    static constexpr uint32_t XYZ_INDEX_INVALID = XYZ_MASK;
    static constexpr uint32_t XYZT_INDEX_INVALID = XYZT_MASK;
};

/// Fits GIDs into 32 bits by numbering only the pairs of cell and type that it is asked to encode. It cannot be stored:
/// reading and writing return false.
class GID32_BUILDER final : public BASE_GID_BUILDER {
public:
    bool read_pb(RECORD_INPUT*, int) override { return false; }
    bool write(std::ostream&, int) override { return false; }

    bool is_gid32() const override { return true; }
    IGID_CONVERTER* create_converter() const override;
    void get_dimensions(uint32_t* nx, uint32_t* ny, uint32_t* nz) const override;
    void encode_gid32(uint32_t* value, uint32_t x, uint32_t y, uint32_t z, uint32_t i, GCLASS gclass, SYM name,
                      int length) override;
    void encode_gid64(uint64_t* value, uint32_t x, uint32_t y, uint32_t z, uint32_t i, GCLASS gclass, SYM name,
                      int length) override;

    /// A pair of cell and type that the builder never encoded gets XYZT_INDEX_INVALID.
    uint32_t pack(uint32_t xyz_index, GCLASS gclass, int type_index, uint32_t i) const;
    void decode(IGID_CONVERTER& converter, uint32_t value) const;

    friend std::ostream& operator<<(std::ostream& out, const GID32_BUILDER& builder);

private:
    // The index of a cell and that of a type.
    using XYZT = std::pair<uint32_t, uint32_t>;

    uint32_t m_max_xyz_i = 0;
    uint32_t m_max_xyzt_i = 0;
    absl::flat_hash_map<XYZT, uint32_t> m_xyzt_to_index;
    std::vector<XYZT> m_index_to_xyzt;
};

}  // namespace UTIL

std::unique_ptr<UTIL::GID32_BUILDER> util_create_gid32_builder();
