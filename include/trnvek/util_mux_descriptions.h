#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include <trnvek/export.h>
#include <trnvek/pb/mux.pb.h>
#include <trnvek/util_hierarchy.h>

namespace UTIL {

/// The position of a description among all of them. Several mux modules may share one.
using MUX_INDEX = uint32_t;
constexpr MUX_INDEX MUX_INDEX_INVALID = UINT32_MAX;

/// One kind of mux: its input paths, and what they make of its ports. Belongs to its IMUX_DESCRIPTIONS.
class IMUX_DESCRIPTION {
public:
    enum PORT_TYPE : uint32_t { P_NONE = 0, P_INPUT = 1, P_OUTPUT = 2 };

    virtual MUX_INDEX get_index() const = 0;
    virtual const PB::MUX_DESCRIPTION* get_pb() const = 0;
    /// One of PORT_TYPE: which end the port is of the first path that uses it.
    virtual uint32_t get_port_type(PORT_INDEX port) const = 0;
    /// Where the first path from that port ends; PORT_INDEX_INVALID if none starts there.
    virtual PORT_INDEX get_output_port(PORT_INDEX input_port) const = 0;
    /// Outputs are numbered in the order in which the paths first reach them.
    virtual const std::vector<uint32_t>& get_n_ipaths_per_output() const = 0;
    /// Throws std::out_of_range.
    virtual uint32_t get_output_number(uint32_t ipath_index) const = 0;

protected:
    ~IMUX_DESCRIPTION() = default;
};

class IMUX_DESCRIPTIONS {
public:
    virtual ~IMUX_DESCRIPTIONS() = default;

    virtual int get_n_mux_descriptions() const = 0;
    /// Throws std::out_of_range.
    virtual const IMUX_DESCRIPTION& get_mux_description(int index) const = 0;
    virtual const PB::MUX_DESCRIPTIONS& get_pb() const = 0;
    /// The first description of that name, or MUX_INDEX_INVALID.
    virtual MUX_INDEX get_mux_index(SYM module_name) const = 0;
};

TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const IMUX_DESCRIPTIONS& descriptions);

}  // namespace UTIL
