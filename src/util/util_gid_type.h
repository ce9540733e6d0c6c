#pragma once

#include <iosfwd>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include <trnvek/util_gid.h>
#include <trnvek/util_streams.h>

#include "util/util_protobuf.h"

namespace UTIL {

class SYMBOL_FILE;

class GID_TYPE final : public IGID_TYPE {
public:
    GID_TYPE() = default;
    explicit GID_TYPE(SYM name) : m_name(name) {}
    GID_TYPE(GCLASS gclass, SYM name, int length = LENGTH_INVALID) : m_gclass(gclass), m_name(name), m_length(length) {}

    GCLASS get_gclass() const override { return m_gclass; }
    SYM get_name() const override { return m_name; }
    int get_length() const override { return m_length; }
    bool operator==(const IGID_TYPE& other) const override;
    bool operator!=(const IGID_TYPE& other) const override { return !(*this == other); }

private:
    GCLASS m_gclass = ::PB::GID_TYPE::GLOBAL;
    SYM m_name;
    int m_length = LENGTH_INVALID;
};

/// Names and lengths of GLOBAL types.
using GLOBAL_GID_TYPES = std::vector<std::pair<SYM, int>>;

/// Numbers GID types in the order in which they first appear. The class INVALID, and a GLOBAL length outside -1 to
/// MAX_LENGTH, throw std::out_of_range.
class GID_TYPE_BUILDER final : public ISERIALIZABLE, public IGID_TYPES {
public:
    static constexpr int MAX_LENGTH = 63;
    static constexpr int INDEX_INVALID = -1;

    GID_TYPE_BUILDER() = default;
    GID_TYPE_BUILDER(const GID_TYPE_BUILDER&) = delete;
    GID_TYPE_BUILDER& operator=(const GID_TYPE_BUILDER&) = delete;
    ~GID_TYPE_BUILDER() override;

    /// Borrows the file. It also supplies the names for parsing types, until this list is deleted or another is given
    /// a file.
    void set_symbol_file(SYMBOL_FILE* symbol_file);

    void add_global_gid_types(const GLOBAL_GID_TYPES& types);
    /// A length for any class but GLOBAL is an internal error.
    int find_or_add_gid_type(GCLASS gclass, SYM name, int length);

    /// These ignore the length for any class but GLOBAL. A miss gives INDEX_INVALID, or throws std::out_of_range.
    int find_gid_type_index(GCLASS gclass, SYM name, int length) const;
    const GID_TYPE& find_gid_type(GCLASS gclass, SYM name, int length) const;
    /// The same, except that a class or a length that no list can hold is a miss too.
    int find_listed_gid_type_index(GCLASS gclass, SYM name, int length) const;

    int get_n_gid_types() const override { return static_cast<int>(m_gid_types.size()); }
    const GID_TYPE& get_gid_type(int index) const override { return m_gid_types.at(index); }

    bool read(std::istream& in, int format) override;
    /// False at the first record that does not read, that holds a type which no list can, or that holds one which the
    /// list has already: the types keep their positions in the stream.
    bool read_pb(RECORD_INPUT* input, int format);
    bool write(std::ostream& out, int format) override;
    bool write_pb(RECORD_OUTPUT* output, int format) const;

private:
    SYMBOL_FILE* m_symbol_file = nullptr;
    std::vector<GID_TYPE> m_gid_types;
    absl::flat_hash_map<uint64_t, int> m_indexes;
};

/// Reads the characters up to the next whitespace, `delimiter` or the end, after skipping whitespace, as the text of a
/// type. A name that the current symbol file lacks becomes the unknown symbol; no text at all throws std::out_of_range.
GID_TYPE read_gid_type(std::istream& in, char delimiter);

/// The text of a type: "H4", "LL", "LAB_INPUT". BLC_INTERNAL_RE and INVALID have none, which is an internal error.
std::ostream& operator<<(std::ostream& out, const GID_TYPE& type);
std::istream& operator>>(std::istream& in, GID_TYPE& type);

std::ostream& operator<<(std::ostream& out, const GID_TYPE_BUILDER& types);
std::ostream& operator<<(std::ostream& out, GCLASS gclass);

}  // namespace UTIL
