#pragma once

#include <string>
#include <vector>

#include <trnvek/h2v_graph.h>
#include <trnvek/vek_routing_graph.h>
#include <trnvek/vek_translate.h>

#include "util/util_aliases.h"
#include "util/util_edgecache.h"
#include "util/util_gid_type.h"
#include "util/util_mux_descriptions.h"
#include "util/util_nodemap64.h"
#include "util/util_portmaps.h"
#include "util/util_symbol_file.h"
#include "util/util_tlblocks.h"

namespace VEK {

/// How a build fills a translate database. Whatever `vek_create_translate` makes can be cast to this.
///
/// The floorplan calls `set_modules`, `set_mux_descriptions`, `set_grid_size`, `create_gid_converter` and
/// `set_partitions`, once each and in that order, and fills the TL blocks and the port maps on the way. The routing
/// graph then adds nodes, aliases and edges, and completes the database with `seal_nodemap`.
class ITRANSLATE_BUILDER : public ITRANSLATE, public RTL_GRAPH_IHELPER {
public:
    /// Borrows all four, and points the two paths, unless they are null, at the hierarchy.
    virtual void set_modules(const UTIL::IHIERARCHY::IMODULES* modules, const UTIL::IHIERARCHY* hierarchy,
                             H2V_IGRAPH::IHPATH* hpath_a, H2V_IGRAPH::IHPATH* hpath_b) = 0;
    virtual void set_grid_size(uint32_t nx, uint32_t ny, uint32_t nz) = 0;
    /// From now on, GIDs print and parse as those of this database.
    virtual void create_gid_converter(const UTIL::GLOBAL_GID_TYPES& types) = 0;
    /// Also creates the node map and the edge cache.
    virtual void set_partitions(const std::vector<NS_SYMBOL::SYM>& module_names) = 0;
    virtual void set_partitions_by_name(const std::vector<std::string>& module_names) = 0;
    /// The names of the mux types must be in the modules' symbol table by now.
    virtual void set_mux_descriptions(UTIL::MUX_DESCRIPTION_MAP descriptions) = 0;
    virtual void seal_nodemap() = 0;

    /// Sets every field of `gid`, or only those of its type. A UTIL::BASE_GID_CONVERTER will do, and may be reused.
    virtual void node_to_gid(UTIL::IGID_CONVERTER& gid, const ROUTING_GRAPH::NODE& node) = 0;
    virtual void node_to_gid_type(UTIL::IGID_CONVERTER& gid, const ROUTING_GRAPH::NODE& node) = 0;
    /// Adding a node twice is an internal error.
    virtual void add_node(UTIL::NODE node, const UTIL::IGID_CONVERTER& gid) = 0;
    /// Adds the node with the GID that `node_to_gid` gives the routing node.
    virtual void add_routing_node(UTIL::NODE node, const ROUTING_GRAPH::NODE& routing_node) = 0;
    /// False if the module has its edges already.
    virtual bool add_module_edges(UTIL::MODULE_INDEX module, const UTIL::IEDGECACHE::IFEDGES& edges) = 0;

    /// Each is null until the step that creates it. A database that was read has no aliases and no paths.
    virtual const UTIL::IHIERARCHY* get_hierarchy() const = 0;
    virtual UTIL::SYMBOL_FILE* get_symbol_file() = 0;
    virtual UTIL::INODEMAP_BUILDER* get_nodemap() const = 0;
    virtual UTIL::EDGECACHE_BUILDER* get_edgemap() const = 0;
    virtual UTIL::IALIASES_BUILDER* get_aliases_builder() const = 0;
    virtual UTIL::ITLBLOCKS_BUILDER* get_tlblocks_builder() const = 0;
    virtual UTIL::IPORTMAPS_BUILDER* get_portmaps_builder() const = 0;
    virtual UTIL::IMUX_DESCRIPTIONS_BUILDER* get_mux_descriptions() const = 0;
    /// Scratch paths, for whoever needs to turn a list of instances into a node.
    virtual H2V_IGRAPH::IHPATH* get_helper_a() const = 0;
    virtual H2V_IGRAPH::IHPATH* get_helper_b() const = 0;
};

}  // namespace VEK
