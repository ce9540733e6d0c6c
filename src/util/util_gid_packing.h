#pragma once

#include <cstdint>
#include <initializer_list>

#include "util/util_gid_builder.h"

/// What the builders of 32-bit and of 64-bit GIDs have in common.

namespace UTIL {

class BASE_GID_BUILDER : public IGID_BUILDER {
public:
    bool read(std::istream& in, int format) override;
    const GID_TYPE_BUILDER* get_gid_types() const final { return &m_gid_types; }
    void set_symbol_file(SYMBOL_FILE* symbol_file) final { m_gid_types.set_symbol_file(symbol_file); }
    void set_dimensions(uint32_t nx, uint32_t ny, uint32_t nz) final;
    void add_global_gid_types(const GLOBAL_GID_TYPES& types) final { m_gid_types.add_global_gid_types(types); }
    const GID_GRID& get_grid() const final { return m_grid; }

    /// Sets the fields of `converter` to what a GID with these parts means.
    void unpack(IGID_CONVERTER& converter, uint32_t xyz_index, uint32_t type_index, uint32_t i) const;

protected:
    GID_GRID m_grid;
    GID_TYPE_BUILDER m_gid_types;
};

/// A number that is about to be packed into a GID, and the bits that it may use.
struct GID_PART {
    const char* m_name;
    uint64_t m_value;
    uint64_t m_mask;
    /// Whether the value with all bits of the mask set stands for none, and so is refused too.
    bool m_is_all_ones_reserved = false;

    bool fits() const { return m_value < m_mask || (m_value == m_mask && !m_is_all_ones_reserved); }
};

/// Lists the parts that are too large on standard output, and ends in an internal error.
[[noreturn]] void fail_on_gid_parts(std::initializer_list<GID_PART> parts);

inline void check_gid_parts(std::initializer_list<GID_PART> parts) {
    for (const GID_PART& part : parts) {
        if (!part.fits()) fail_on_gid_parts(parts);
    }
}

}  // namespace UTIL
