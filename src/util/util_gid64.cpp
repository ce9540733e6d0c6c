/*
 * Packs 64-bit GIDs and takes them apart again, using a builder's grid and type list. Encoding
 * through the builder can add a type to the list. The converters that it creates hold a pointer to
 * it and only look types up, so they must not outlive it. Each builder also keeps a converter of
 * its own and registers it for the stream operators of GID64. Dimensions must be set or read
 * before a cell can be encoded, since an empty grid contains none.
 */
#include <ostream>
#include <stdexcept>

#include "util/util_error.h"
#include "util/util_gid_builder.h"
#include "util/util_gid_converter.h"
#include "util/util_gid_packing.h"
#include "util/util_indent.h"

namespace UTIL {
namespace {

uint64_t pack(uint32_t xyz_index, int type_index, uint32_t i) {
    const auto t = static_cast<uint32_t>(type_index);
    // A type that was not found arrives as -1, turns into 0xFFFFFFFF in t and is refused here, as
    // is an i above 131071. Cell 5, type 3 and i 2 give the key 3 * 2^17 + 2 = 393218 and the GID
    // 5 * 2^34 + 393218 = 85899739138.
    check_gid_parts({{"t", t, GID64_BITS::TYPE_MASK}, {"i", i, GID64_BITS::I_MASK}});
    return GID64_BITS::compose(xyz_index, GID64_BITS::compose_key(t, i));
}

class GID64_CONVERTER final : public BOUND_GID_CONVERTER {
public:
    explicit GID64_CONVERTER(const BASE_GID_BUILDER* builder) : m_builder(builder) {}

    bool decode_gid32(uint32_t) override { TRN_FAIL("Should not reach here"); }
    uint32_t get_gid32() const override { TRN_FAIL("Should not reach here"); }
    // Fails loudly, where the base class would hand back the invalid GID.
    void encode_gid32(uint32_t*, uint32_t, uint32_t, uint32_t, uint32_t, GCLASS, SYM, int) const override {
        TRN_FAIL("Should not reach here");
    }

    bool decode_gid64(uint64_t value) override {
        TRN_CHECK(value != GID64::VALUE_INVALID);
        const uint32_t xyz = GID64_BITS::get_xyz_index(value);
        TRN_CHECK(xyz != GID64_BITS::XYZ_INDEX_INVALID);
        // Throws std::out_of_range, with the fields unchanged, if the cell index or the type index
        // is past the end of the builder's grid or list.
        m_builder->unpack(*this, xyz, GID64_BITS::get_type_index(value), GID64_BITS::get_i(value));
        return true;
    }

    uint64_t get_gid64() const override {
        uint64_t value = 0;
        encode_gid64(&value, get_x(), get_y(), get_z(), get_i(), get_gclass(), get_name(), get_length());
        return value;
    }

    void encode_gid64(uint64_t* value, uint32_t x, uint32_t y, uint32_t z, uint32_t i, GCLASS gclass, SYM name,
                      int length) const override {
        // Only a lookup, as the builder is const here: a type that is not listed gives -1, which
        // pack refuses.
        const int type_index = m_builder->get_gid_types()->find_gid_type_index(gclass, name, length);
        *value = pack(m_builder->get_grid().get_xyz_index(x, y, z), type_index, i);
    }

    GID64 find_gid64() const override {
        // Tests in advance what get_gid64 would answer with an exception or an internal error, so
        // that fields which name no GID of this builder give the invalid one. The plain lookup
        // would throw for the class of a cleared converter.
        const int type_index =
            m_builder->get_gid_types()->find_listed_gid_type_index(get_gclass(), get_name(), get_length());
        const bool fits = type_index != GID_TYPE_BUILDER::INDEX_INVALID && get_i() <= GID64_BITS::I_MASK &&
                          m_builder->get_grid().contains(get_x(), get_y(), get_z());
        return fits ? GID64(get_gid64()) : GID64();
    }

    uint64_t get_k(uint64_t value) const override { return GID64_BITS::get_key(value); }

    void compose_gid64(uint64_t* value, uint32_t x, uint32_t y, uint32_t z, uint64_t k) const override {
        const uint32_t xyz_index = m_builder->get_grid().get_xyz_index(x, y, z);
        // A key of more than 34 bits would spill into the cell index. One from get_k always fits,
        // and so carries its type and i over to another cell.
        check_gid_parts({{"k", k, GID64_BITS::KEY_MASK}});
        *value = GID64_BITS::compose(xyz_index, k);
    }

    const IGID_TYPE& get_gid_type() const override {
        // The reference points into the builder's vector, so adding a type may invalidate it.
        return m_builder->get_gid_types()->find_gid_type(get_gclass(), get_name(), get_length());
    }

private:
    const BASE_GID_BUILDER* m_builder;
};

class GID64_BUILDER final : public BASE_GID_BUILDER {
public:
    GID64_BUILDER() { s_current_gid_converter = &m_text_converter; }
    ~GID64_BUILDER() override {
        // A builder created later may have registered its own converter, which must stay in place.
        if (s_current_gid_converter == &m_text_converter) s_current_gid_converter = nullptr;
    }

    bool is_gid32() const override { return false; }
    IGID_CONVERTER* create_converter() const override { return new GID64_CONVERTER(this); }

    void get_dimensions(uint32_t* nx, uint32_t* ny, uint32_t* nz) const override {
        TRN_CHECK_TEXT(m_grid.m_nx > 0, "m_nx > 0");
        TRN_CHECK_TEXT(m_grid.m_ny > 0, "m_ny > 0");
        TRN_CHECK_TEXT(m_grid.m_nz > 0, "m_nz > 0");
        *nx = m_grid.m_nx;
        *ny = m_grid.m_ny;
        *nz = m_grid.m_nz;
    }

    void encode_gid32(uint32_t*, uint32_t, uint32_t, uint32_t, uint32_t, GCLASS, SYM, int) override {
        TRN_FAIL("Should not reach here");
    }

    void encode_gid64(uint64_t* value, uint32_t x, uint32_t y, uint32_t z, uint32_t i, GCLASS gclass, SYM name,
                      int length) override {
        const int type_index = m_gid_types.find_or_add_gid_type(gclass, name, length);
        *value = pack(m_grid.get_xyz_index(x, y, z), type_index, i);
    }

    bool read_pb(RECORD_INPUT* input, int format) override {
        ::PB::GID_DIMENSION record;
        if (!util_read_message(input, &record, format)) return false;
        const GID_GRID grid{record.nx(), record.ny(), record.nz()};
        // The grid is tested before the types are read and stored after them, so a failed read
        // leaves the old grid in force.
        if (!grid.fits_gid() || !m_gid_types.read_pb(input, format)) return false;
        m_grid = grid;
        return true;
    }

    bool write(std::ostream& out, int format) override {
        if (m_grid.m_nx == 0 || m_grid.m_ny == 0) throw std::out_of_range("GID map without dimensions");
        ::PB::GID_DIMENSION record;
        record.set_nx(m_grid.m_nx);
        record.set_ny(m_grid.m_ny);
        record.set_nz(m_grid.m_nz);
        // The dimensions come first and the types after them, the order in which read_pb expects
        // them.
        return util_write_records(out, [&](RECORD_OUTPUT* output) {
            return util_write_message(record, output, format) && m_gid_types.write_pb(output, format);
        });
    }

private:
    GID64_CONVERTER m_text_converter{this};
};

}  // namespace

std::ostream& operator<<(std::ostream& out, const IGID_BUILDER& builder) {
    TRN_CHECK_TEXT(!builder.is_gid32(), "NYI");
    const BLOCK block(out, "GID64_BUILDER ");
    return out << "m_gid_types = " << *builder.get_gid_types() << '\n';
}

}  // namespace UTIL

std::unique_ptr<UTIL::IGID_BUILDER> util_create_gid64_builder() {
    return std::make_unique<UTIL::GID64_BUILDER>();
}
