#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include <trnvek/export.h>
#include <trnvek/util_error_message.h>
#include <trnvek/util_gid.h>
#include <trnvek/util_hierarchy.h>
#include <trnvek/util_mux_descriptions.h>
#include <trnvek/util_portmaps.h>
#include <trnvek/util_streams.h>
#include <trnvek/util_tlblocks.h>

namespace VEK {

/// A second view of a translate database. Deleting it deletes the database.
class RTL_GRAPH_IHELPER {
public:
    virtual ~RTL_GRAPH_IHELPER() = default;

    /// The sectors of the device.
    virtual const UTIL::IHIERARCHY::IPARTITIONS* get_partitions() const = 0;
    /// The caller owns the result, which borrows the database.
    virtual UTIL::IGID_CONVERTER* create_converter() const = 0;

    /// Always all ones, and always empty.
    virtual uint64_t get_first_id() const = 0;
    virtual uint64_t get_last_id() const = 0;
    virtual const std::vector<UTIL::NODE>& get_aliases() const = 0;
};

/// Translates between a routing graph and the RTL behind it: gives routing nodes their GIDs, and traces edges back to
/// their muxes and settings. Nodes here are those of the RTL graph's hierarchy.
///
/// An empty database becomes complete either by `read`, or by a build: `create_floorplan` and the first `generate`.
/// If that `generate` ends in an exception, it never does. Writing, printing or splitting before then is an internal
/// error, and so is a query for something that is not there yet, unless it is said to give null.
///
/// `read` takes only an empty database. It never returns false: a section that does not read is an internal error.
class ITRANSLATE : public UTIL::ISERIALIZABLE, public UTIL::IERROR {
public:
    /// A port of a module, as opposed to one occurrence of it.
    class IGENERIC_PORT {
    public:
        virtual ~IGENERIC_PORT() = default;

        virtual NS_SYMBOL::SYM get_port_name() const = 0;
        virtual NS_SYMBOL::SYM get_module_name() const = 0;
        /// One of UTIL::IHIERARCHY::IPORT::DIRECTION.
        virtual int32_t get_direction() const = 0;
    };

    /// Finds the mux behind an edge. After a successful `split`, all queries describe that mux occurrence, until the
    /// next `split`. `set_node` is not supported: an internal error. Borrows the database.
    class IGID_SPLITTER : public UTIL::ITLBLOCKS::ITLSPLITTER {
    public:
        /// False, with a report on standard output, if a GID names no node or no mux joins the two. So is a value that
        /// no database issued, whose cell or type does not exist.
        virtual bool split(UTIL::GID64 source, UTIL::GID64 destination) = 0;

        /// The path that the edge takes, among the `mux_ipaths` of the description.
        virtual int32_t get_path_index() const = 0;
        /// The output port of the mux.
        virtual UTIL::NODE get_driver_node() const = 0;
        virtual const UTIL::IMUX_DESCRIPTION& get_mux_description() const = 0;
        virtual const UTIL::IHIERARCHY::IPORT& get_input_port() const = 0;
        /// Throws std::out_of_range for a mux without settings: ask the attribute's `get_n_path_settings` first.
        virtual const UTIL::ISUBATTRIBUTE_SETTINGS& get_path_settings() const = 0;
    };

    enum NODE_CLASS : int32_t { ATOM_PORT = 0, RE = 1, BLC_INTERNAL_RE = 2, GLOBAL = 3 };

    virtual UTIL::GID64 get_invalid_gid() const = 0;

    /// The caller owns the result.
    virtual IGENERIC_PORT* create_generic_port() const = 0;
    /// Fills a port from `create_generic_port`. False, with `port` untouched, if the node is no port.
    virtual bool get_generic_port(IGENERIC_PORT& port, UTIL::NODE node) const = 0;

    /// The GID of a port occurrence, or the invalid GID. An input of a mux has that of the output it leads to.
    /// A node that is no port is noted in `get_error_msg`.
    virtual UTIL::GID64 map_specific_mux_port_to_gid(UTIL::NODE node) = 0;
    /// The port that drives the GID's routing node, or UTIL::INVALID_NODE. The invalid GID is an internal error.
    virtual UTIL::NODE get_node(UTIL::GID64 gid) const = 0;

    /// Null until the floorplan is made.
    virtual const UTIL::IGID_TYPES* get_gid_types() const = 0;
    /// The PB::MUX_DESCRIPTION::MUXTYPE that the GID's type is named after; 0 if it is named after a block.
    virtual uint32_t get_mux_type(UTIL::GID64 gid) const = 0;
    /// One of NODE_CLASS.
    virtual int32_t get_node_class(UTIL::GID64 gid) const = 0;
    /// The name of a MUXTYPE, as GID types have it. Throws std::out_of_range for any other number.
    virtual NS_SYMBOL::SYM get_symbol(int32_t mux_type) const = 0;

    virtual RTL_GRAPH_IHELPER* get_rtl_graph_helper() = 0;
    /// Always all ones.
    virtual uint64_t get_first_id() const = 0;
    virtual uint64_t get_last_id() const = 0;
    virtual NS_SYMBOL::SYM get_unknown_symbol() const = 0;

    /// The caller owns the result.
    virtual IGID_SPLITTER* create_gid_splitter() const = 0;
    /// Both are null until the floorplan is made.
    virtual const UTIL::ITLBLOCKS* get_tlblocks() const = 0;
    virtual const UTIL::IPORTMAPS* get_portmaps() const = 0;
};

TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const ITRANSLATE& translate);

}  // namespace VEK

/// An empty database. The caller owns it, unless it passes it on to `vek_create`.
TRNVEK_EXPORT VEK::ITRANSLATE* vek_create_translate();
