/*
 * Does the builder's work that is the same for either width of GID: storing the grid, turning
 * indexes back into fields, and reporting parts that do not fit.
 */
#include "util/util_gid_packing.h"

#include <iostream>

#include "util/util_error.h"

namespace UTIL {

bool BASE_GID_BUILDER::read(std::istream& in, int format) {
    return util_read_records(in, [&](RECORD_INPUT* input) { return read_pb(input, format); });
}

void BASE_GID_BUILDER::set_dimensions(uint32_t nx, uint32_t ny, uint32_t nz) {
    m_grid = {nx, ny, nz};
    m_grid.check_fits_gid();
}

void BASE_GID_BUILDER::unpack(IGID_CONVERTER& converter, uint32_t xyz_index, uint32_t type_index, uint32_t i) const {
    // Both lookups throw std::out_of_range on a bad index, before the converter is touched.
    const auto [x, y, z] = m_grid.get_cell(xyz_index);
    const GID_TYPE& type = m_gid_types.get_gid_type(static_cast<int>(type_index));
    converter.set(x, y, z, i, type.get_gclass(), type.get_name(), type.get_length());
}

void fail_on_gid_parts(std::initializer_list<GID_PART> parts) {
    // Goes on after the first misfit, so that each one is listed.
    for (const GID_PART& part : parts) {
        if (!part.fits()) {
            std::cout << absl::StrFormat("Mask = 0x%x Illegal %s = 0x%x", part.m_mask, part.m_name, part.m_value)
                      << std::endl;
        }
    }
    TRN_FAIL("false");
}

}  // namespace UTIL
