#pragma once

#include <cstdint>

namespace UTIL {

/// Numbers the cells of an nx by ny by nz grid, x outermost and z innermost.
struct GID_GRID {
    struct CELL {
        uint32_t m_x;
        uint32_t m_y;
        uint32_t m_z;
    };

    /// Whether a GID can name every cell: at most 65,536 in each direction, and fewer than 2^30 in all.
    bool fits_gid() const;
    /// An internal error unless it can.
    void check_fits_gid() const;

    uint32_t get_n_cells() const { return m_nx * m_ny * m_nz; }
    bool contains(uint32_t x, uint32_t y, uint32_t z) const { return x < m_nx && y < m_ny && z < m_nz; }

    /// Both throw std::out_of_range outside the grid. The first is inline: every node of a database goes through it.
    uint32_t get_xyz_index(uint32_t x, uint32_t y, uint32_t z) const {
        if (!contains(x, y, z)) throw_outside_grid();
        return (x * m_ny + y) * m_nz + z;
    }
    CELL get_cell(uint32_t xyz_index) const;

    bool operator==(const GID_GRID& other) const {
        return m_nx == other.m_nx && m_ny == other.m_ny && m_nz == other.m_nz;
    }

    [[noreturn]] static void throw_outside_grid();

    uint32_t m_nx = 0;
    uint32_t m_ny = 0;
    uint32_t m_nz = 0;
};

}  // namespace UTIL
