/*
 * Packs a cell, a type and i into 32 bits and takes them apart again. The builder's `encode_gid32`
 * registers the type and, unless it is GLOBAL, numbers its pair with the cell, before `pack` puts
 * the bits together. The converter encodes through the same `pack` but numbers no pairs, so the
 * builder must have encoded a pair first. Decoding runs from the converter into the builder's
 * `decode`, which recovers the indexes and hands them to `unpack` with the converter.
 */
#include "util/util_gid32.h"

#include <algorithm>
#include <ostream>

#include "util/util_error.h"
#include "util/util_gid_converter.h"
#include "util/util_indent.h"
#include "util/util_maps.h"

namespace UTIL {
namespace {

// Reads the builder's tables through a borrowed pointer, so it sees pairs that are numbered after
// its creation and must not outlive the builder. The operations that a 32-bit GID does not support
// end the process.
class GID32_CONVERTER final : public BASE_GID_CONVERTER {
public:
    explicit GID32_CONVERTER(const GID32_BUILDER* builder) : m_builder(builder) {}

    void clear() override { TRN_FAIL("false"); }
    bool is_valid() const override { TRN_FAIL("false"); }
    bool equals(const IGID_CONVERTER&) const override { TRN_FAIL("false"); }

    bool decode_gid32(uint32_t value) override {
        m_builder->decode(*this, value);
        return true;
    }

    uint32_t get_gid32() const override {
        uint32_t value = 0;
        encode_gid32(&value, get_x(), get_y(), get_z(), get_i(), get_gclass(), get_name(), get_length());
        return value;
    }

    void encode_gid32(uint32_t* value, uint32_t x, uint32_t y, uint32_t z, uint32_t i, GCLASS gclass, SYM name,
                      int length) const override {
        const int type_index = m_builder->get_gid_types()->find_gid_type_index(gclass, name, length);
        *value = m_builder->pack(m_builder->get_grid().get_xyz_index(x, y, z), gclass, type_index, i);
    }

    bool decode_gid64(uint64_t) override { TRN_FAIL("Should not reach here"); }
    uint64_t get_gid64() const override { TRN_FAIL("Should not reach here"); }
    void encode_gid64(uint64_t*, uint32_t, uint32_t, uint32_t, uint32_t, GCLASS, SYM, int) const override {
        TRN_FAIL("Should not reach here");
    }
    uint64_t get_k(uint64_t) const override { TRN_FAIL("NI"); }
    void compose_gid64(uint64_t*, uint32_t, uint32_t, uint32_t, uint64_t) const override { TRN_FAIL("NI"); }

    const IGID_TYPE& get_gid_type() const override {
        return m_builder->get_gid_types()->find_gid_type(get_gclass(), get_name(), get_length());
    }

private:
    const GID32_BUILDER* m_builder;
};

}  // namespace

// Each call allocates a new converter and leaves its deletion to the caller.
IGID_CONVERTER* GID32_BUILDER::create_converter() const {
    return new GID32_CONVERTER(this);
}

void GID32_BUILDER::get_dimensions(uint32_t*, uint32_t*, uint32_t*) const {
    TRN_FAIL("NYI");
}

void GID32_BUILDER::encode_gid32(uint32_t* value, uint32_t x, uint32_t y, uint32_t z, uint32_t i, GCLASS gclass,
                                 SYM name, int length) {
    const int type_index = m_gid_types.find_or_add_gid_type(gclass, name, length);
    const uint32_t xyz_index = m_grid.get_xyz_index(x, y, z);
    if (gclass == ::PB::GID_TYPE::GLOBAL) {
        // The two maxima serve only the printed summary. They cover what the builder encodes, not
        // what a converter does.
        m_max_xyz_i = std::max(m_max_xyz_i, i);
    } else {
        m_max_xyzt_i = std::max(m_max_xyzt_i, i);
        const XYZT xyzt(xyz_index, type_index);
        const auto next_index = static_cast<uint32_t>(m_index_to_xyzt.size());
        // The map and the vector stay inverse to each other: a new pair gets the vector's size as
        // its index and is appended there. The first pair gets 0, the second 1, and a repeat of
        // the first keeps 0. This must precede `pack`, which looks the index up.
        if (m_xyzt_to_index.try_emplace(xyzt, next_index).second) m_index_to_xyzt.push_back(xyzt);
    }
    *value = pack(xyz_index, gclass, type_index, i);
}

void GID32_BUILDER::encode_gid64(uint64_t*, uint32_t, uint32_t, uint32_t, uint32_t, GCLASS, SYM, int) {
    TRN_FAIL("should not reach here");
}

uint32_t GID32_BUILDER::pack(uint32_t xyz_index, GCLASS gclass, int type_index, uint32_t i) const {
    const auto t = static_cast<uint32_t>(type_index);
    if (gclass == ::PB::GID_TYPE::GLOBAL) {
        check_gid_parts({{"xyz", xyz_index, GID32_BITS::XYZ_MASK, true},
                         {"t", t, GID32_BITS::TYPE_MASK},
                         {"i", i, GID32_BITS::XYZ_I_MASK}});
        // Cell 3, type 2 and i 5 give 0x80000000 | 0xC000 | 0x800 | 5 = 0x8000C805.
        return GID32_BITS::GLOBAL_FLAG | xyz_index << GID32_BITS::XYZ_SHIFT | t << GID32_BITS::TYPE_SHIFT | i;
    }
    const uint32_t xyzt_index = find_or(m_xyzt_to_index, {xyz_index, t}, GID32_BITS::XYZT_INDEX_INVALID);
    check_gid_parts({{"xyzt", xyzt_index, GID32_BITS::XYZT_MASK, true}, {"i", i, GID32_BITS::XYZT_I_MASK}});
    // Pair index 3 and i 5 give 0x6000 | 5 = 0x6005. An index of 18 bits above 13 bits of i leaves
    // the top bit clear, which marks this layout.
    return xyzt_index << GID32_BITS::XYZT_SHIFT | i;
}

void GID32_BUILDER::decode(IGID_CONVERTER& converter, uint32_t value) const {
    TRN_CHECK(value != GID32::VALUE_INVALID);
    if ((value & GID32_BITS::GLOBAL_FLAG) != 0) {
        // The mask also drops the flag, which the shift leaves above the cell: 0x8000C805 becomes
        // 0x20003 and then 3.
        const uint32_t xyz_index = value >> GID32_BITS::XYZ_SHIFT & GID32_BITS::XYZ_MASK;
        TRN_CHECK(xyz_index != GID32_BITS::XYZ_INDEX_INVALID);
        const uint32_t type_index = value >> GID32_BITS::TYPE_SHIFT & GID32_BITS::TYPE_MASK;
        unpack(converter, xyz_index, type_index, value & GID32_BITS::XYZ_I_MASK);
    } else {
        // Needs no mask, as the flag is known to be clear here.
        const uint32_t xyzt_index = value >> GID32_BITS::XYZT_SHIFT;
        TRN_CHECK(xyzt_index != GID32_BITS::XYZT_INDEX_INVALID);
        // An index that this builder has not given out makes `at` throw.
        const auto [xyz_index, type_index] = m_index_to_xyzt.at(xyzt_index);
        unpack(converter, xyz_index, type_index, value & GID32_BITS::XYZT_I_MASK);
    }
}

std::ostream& operator<<(std::ostream& out, const GID32_BUILDER& builder) {
    const BLOCK block(out, "GID32_BUILDER ");
    out << "m_index_to_xyz.size() = " << builder.m_grid.get_n_cells() << '\n';
    out << "m_index_to_xyzt.size() = " << builder.m_index_to_xyzt.size() << '\n';
    out << "m_max_xyz_i =  " << builder.m_max_xyz_i << '\n';
    out << "m_max_xyzt_i = " << builder.m_max_xyzt_i << '\n';
    return out << "m_gid_types = " << builder.m_gid_types;
}

}  // namespace UTIL

std::unique_ptr<UTIL::GID32_BUILDER> util_create_gid32_builder() {
    return std::make_unique<UTIL::GID32_BUILDER>();
}
