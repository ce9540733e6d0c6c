#pragma once

#include <iosfwd>
#include <memory>

#include <trnvek/util_gid.h>
#include <trnvek/util_streams.h>

#include "util/util_gid_grid.h"
#include "util/util_gid_type.h"
#include "util/util_protobuf.h"

namespace UTIL {

/// The grid and the type list that give GIDs their meaning. It is stored as the GID map of a translate database.
class IGID_BUILDER : public ISERIALIZABLE {
public:
    virtual bool is_gid32() const = 0;
    virtual const GID_TYPE_BUILDER* get_gid_types() const = 0;
    /// The caller owns the result, which is cleared and borrows this builder.
    virtual IGID_CONVERTER* create_converter() const = 0;

    /// Needs the symbol file. False if a record does not read or the grid is too large for a GID.
    virtual bool read_pb(RECORD_INPUT* input, int format) = 0;
    virtual void set_symbol_file(SYMBOL_FILE* symbol_file) = 0;

    /// A grid that is too large for a GID is an internal error; so is asking for one that is unset or empty.
    virtual void set_dimensions(uint32_t nx, uint32_t ny, uint32_t nz) = 0;
    virtual void get_dimensions(uint32_t* nx, uint32_t* ny, uint32_t* nz) const = 0;

    virtual void add_global_gid_types(const GLOBAL_GID_TYPES& types) = 0;

    /// As a converter does, except that a new type joins the list. A builder supports one of the two widths.
    virtual void encode_gid32(uint32_t* value, uint32_t x, uint32_t y, uint32_t z, uint32_t i, GCLASS gclass, SYM name,
                              int length) = 0;
    virtual void encode_gid64(uint64_t* value, uint32_t x, uint32_t y, uint32_t z, uint32_t i, GCLASS gclass, SYM name,
                              int length) = 0;

    /// Empty until the dimensions are set or read.
    virtual const GID_GRID& get_grid() const = 0;
};

/// A 64-bit GID is, from the top: the index of its cell, the index of its type, and i. The last two are its key.
struct GID64_BITS {
    static constexpr int I_BITS = 17;
    static constexpr int KEY_BITS = 34;

    static constexpr uint32_t I_MASK = 0x1FFFF;
    static constexpr uint32_t TYPE_MASK = 0x1FFFF;
    static constexpr uint64_t KEY_MASK = 0x3FFFFFFFF;
    static constexpr uint32_t XYZ_MASK = 0x3FFFFFFF;
    static constexpr uint32_t XYZ_INDEX_INVALID = XYZ_MASK;

    static constexpr uint32_t get_xyz_index(uint64_t value) { return static_cast<uint32_t>(value >> KEY_BITS); }
    static constexpr uint32_t get_type_index(uint64_t value) { return value >> I_BITS & TYPE_MASK; }
    static constexpr uint32_t get_i(uint64_t value) { return value & I_MASK; }
    static constexpr uint64_t get_key(uint64_t value) { return value & KEY_MASK; }
    static constexpr uint64_t compose_key(uint32_t type_index, uint32_t i) {
        return uint64_t{type_index} << I_BITS | i;
    }
    static constexpr uint64_t compose(uint64_t xyz_index, uint64_t key) { return xyz_index << KEY_BITS | key; }
};

/// An internal error for a 32-bit builder.
std::ostream& operator<<(std::ostream& out, const IGID_BUILDER& builder);

}  // namespace UTIL

/// The stream operators of GID64 follow the new builder from now on, until it is deleted or another is created.
std::unique_ptr<UTIL::IGID_BUILDER> util_create_gid64_builder();
