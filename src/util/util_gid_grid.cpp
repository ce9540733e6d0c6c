#include "util/util_gid_grid.h"

#include <algorithm>
#include <stdexcept>

#include "util/util_error.h"

namespace UTIL {
namespace {

constexpr uint32_t MAX_DIMENSION = 65536;
// The index that all 30 bits of a 64-bit GID's cell would give stands for none.
constexpr uint64_t MAX_CELLS = (uint64_t{1} << 30) - 1;

}  // namespace

bool GID_GRID::fits_gid() const {
    return std::max({m_nx, m_ny, m_nz}) <= MAX_DIMENSION && uint64_t{m_nx} * m_ny * m_nz <= MAX_CELLS;
}

void GID_GRID::check_fits_gid() const {
    if (!fits_gid()) TRN_FAIL("A grid of %u x %u x %u cells is too large for a GID", m_nx, m_ny, m_nz);
}

void GID_GRID::throw_outside_grid() {
    throw std::out_of_range("cell outside the GID grid");
}

GID_GRID::CELL GID_GRID::get_cell(uint32_t xyz_index) const {
    if (xyz_index >= get_n_cells()) throw std::out_of_range("cell index outside the GID grid");
    const uint32_t xy_index = xyz_index / m_nz;
    return {xy_index / m_ny, xy_index % m_ny, xyz_index % m_nz};
}

}  // namespace UTIL
