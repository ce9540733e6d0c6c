#pragma once

#include <cstdint>
#include <iosfwd>
#include <limits>

#include <trnvek/export.h>
#include <trnvek/pb/gid.pb.h>
#include <trnvek/util_symbol.h>

namespace UTIL {

/// The global identifier of a routing resource: its grid cell, its type and its index in that cell, packed into one
/// number. A converter of the database that made it takes it apart. docs/formats.md tells how a build makes each.
template <class VALUE>
class GIDT {
public:
    static constexpr VALUE VALUE_INVALID = std::numeric_limits<VALUE>::max();

    /// The invalid GID.
    constexpr GIDT() = default;
    constexpr explicit GIDT(VALUE value) : m_value(value) {}

    constexpr bool operator==(GIDT other) const { return m_value == other.m_value; }
    constexpr bool operator!=(GIDT other) const { return m_value != other.m_value; }
    constexpr bool operator<(GIDT other) const { return m_value < other.m_value; }

    constexpr VALUE get_value() const { return m_value; }
    constexpr bool is_valid() const { return m_value != VALUE_INVALID; }

private:
    VALUE m_value = VALUE_INVALID;
};

using GID32 = GIDT<uint32_t>;
using GID64 = GIDT<uint64_t>;
using GCLASS = ::PB::GID_TYPE::GCLASS;

/// A kind of routing resource. Only the wires among the GLOBAL types have a length.
class IGID_TYPE {
public:
    static constexpr int LENGTH_INVALID = -1;

    virtual ~IGID_TYPE() = default;

    virtual GCLASS get_gclass() const = 0;
    virtual SYM get_name() const = 0;
    virtual int get_length() const = 0;
    virtual bool operator==(const IGID_TYPE& other) const = 0;
    virtual bool operator!=(const IGID_TYPE& other) const = 0;
};

/// The types that GIDs refer to by index.
class IGID_TYPES {
public:
    virtual ~IGID_TYPES() = default;

    virtual int get_n_gid_types() const = 0;
    /// Throws std::out_of_range beyond the list.
    virtual const IGID_TYPE& get_gid_type(int index) const = 0;
};

/// Holds the fields of one GID, and packs and unpacks them. Borrows the database that made it, whose GIDs have 64 bits;
/// the operations for the other width are internal errors. A cell outside the grid throws std::out_of_range.
class IGID_CONVERTER {
public:
    /// A coordinate or index that is not set.
    static constexpr uint32_t INVALID = UINT32_MAX;

    virtual ~IGID_CONVERTER() = default;

    virtual void clear() = 0;
    /// Whether every field but the length is set.
    virtual bool is_valid() const = 0;
    virtual bool equals(const IGID_CONVERTER& other) const = 0;

    virtual bool decode_gid32(uint32_t value) = 0;
    virtual uint32_t get_gid32() const = 0;
    virtual void encode_gid32(uint32_t* value, uint32_t x, uint32_t y, uint32_t z, uint32_t i, GCLASS gclass, SYM name,
                              int length) const = 0;

    /// Sets the fields and returns true. The invalid GID is an internal error; a type index beyond the list throws
    /// std::out_of_range.
    virtual bool decode_gid64(uint64_t value) = 0;
    /// Pack the converter's fields, or those given. A type that the database lacks, or an `i` of more than 17 bits, is
    /// an internal error.
    virtual uint64_t get_gid64() const = 0;
    virtual void encode_gid64(uint64_t* value, uint32_t x, uint32_t y, uint32_t z, uint32_t i, GCLASS gclass, SYM name,
                              int length) const = 0;

    virtual void set(uint32_t x, uint32_t y, uint32_t z, uint32_t i, GCLASS gclass, SYM name, int length) = 0;
    virtual void set_x(uint32_t x) = 0;
    virtual void set_y(uint32_t y) = 0;
    virtual void set_z(uint32_t z) = 0;
    virtual void set_i(uint32_t i) = 0;
    virtual void set_gclass(GCLASS gclass) = 0;
    virtual void set_name(SYM name) = 0;
    virtual void set_length(int length) = 0;

    virtual uint32_t get_x() const = 0;
    virtual uint32_t get_y() const = 0;
    virtual uint32_t get_z() const = 0;
    virtual uint32_t get_i() const = 0;
    virtual GCLASS get_gclass() const = 0;
    virtual SYM get_name() const = 0;
    virtual int get_length() const = 0;

    /// The key that tells a GID from the others of its cell, and the GID that a cell and a key make.
    virtual uint64_t get_k(uint64_t value) const = 0;
    virtual void compose_gid64(uint64_t* value, uint32_t x, uint32_t y, uint32_t z, uint64_t k) const = 0;

    /// The database's entry for the converter's class, name and length; throws std::out_of_range if it has none.
    virtual const IGID_TYPE& get_gid_type() const = 0;
};

/// The text of a GID, such as "H4:X3Y7Z0I2" or "LAB_RE:X3Y7Z0I2". Names are those of the translate database that was
/// built or read last; once that is deleted, whatever needs it is an internal error.
/// A malformed text is reported on standard output, leaves the converter as it was and sets the stream's failbit; so
/// does the end of the input, without a report. Reading never checks the fields against a database.
TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const IGID_CONVERTER& converter);
TRNVEK_EXPORT std::istream& operator>>(std::istream& in, IGID_CONVERTER& converter);

/// The same for a packed GID of that database. The invalid GID prints as "GID_INVALID". Reading gives the invalid GID,
/// and sets the failbit, for a malformed text, at the end of the input, and for a text that names no GID of the
/// database: a type it lacks, a cell outside its grid, or an i of more than 17 bits. So `while (in >> gid)` reads
/// every GID of a stream, and stops at the first that is not one.
TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const GID64& gid);
TRNVEK_EXPORT std::istream& operator>>(std::istream& in, GID64& gid);

}  // namespace UTIL
