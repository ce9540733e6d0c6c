#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "netlist_writer.h"
#include "util/util_gid_converter.h"
#include "vek/vek_api.h"

namespace TESTING {

using TEXTS = std::vector<std::string>;

/// A device under construction, on a grid of 40 by 10 cells. The top module is "chip", and these are ready for use:
///
///     wire     a mux from `in0` and `in1` to `out`
///     box      routing with the same ports, around the wire `m`
///     funnel   likewise, but both inputs reach `in0` of `m`, through a first-stage mux
///     logic    the block LOGIC, which is empty, with the ports `i` and `o`; in a spare row `i` flies over to `o`
///     tap      routing with nothing but the inserted input `i`
struct FABRIC {
    FABRIC();

    /// Adds a mux with the output `out`, and the routing `name`_box around one instance `m` of it.
    NETLIST_WRITER::MODULE& boxed_mux(const std::string& name, const PB::ZORD_MODULE::MUX_DESC& description,
                                      const TEXTS& inputs, const PB::ZORD_APORT& out = {});

    /// Gives each occurrence a column of its own. The paths are all combinations of one step from each level.
    void place(const std::vector<TEXTS>& levels, const std::set<std::string>& spare = {});

    NETLIST_WRITER rtl;
    NETLIST_WRITER blc;
    NETLIST_WRITER::MODULE& chip;

private:
    int m_next_column = 0;
};

PB::ZORD_APORT inserted_element();
PB::ZORD_APORT always_merged();
PB::ZORD_MODULE::MUX_DESC latched(PB::ZORD_MODULE::MUX_DESC description);

/// A whole build of a fabric, and a builder that keeps its routing graph by names. A node is called "/a/b:port", with
/// " hipi" added for a HIPI node. An edge is "from -> to", or "from => to" if it was not traced.
class ROUTED final : public VEK::ROUTING_GRAPH::IBUILDER {
public:
    enum MODE { CACHED, UNCACHED, WITH_DATABASE };

    explicit ROUTED(const FABRIC& fabric, MODE mode = CACHED);

    /// The mux input that the database finds for an edge, as "/a/m:in0", or "none".
    std::string split(const std::string& from, const std::string& to) const { return split(*m_translate, from, to); }
    std::string split(const VEK::ITRANSLATE_BUILDER& database, const std::string& from, const std::string& to) const;

    /// The built database, and a copy that was written and read back in `format`.
    const VEK::ITRANSLATE_BUILDER& get_database() const { return *m_translate; }
    std::unique_ptr<VEK::ITRANSLATE_BUILDER> read_back(int format) const;
    /// What a database tells of each node's GID, and of each traced CRF edge between two nodes that have GIDs.
    TEXTS answers(const VEK::ITRANSLATE_BUILDER& database) const;
    /// The database's edge cache, printed whole.
    std::string database_edges() const;
    const VEK_BUILD& get_build() const { return m_api->get_build(); }

    void begin_graph() override {}
    void begin_nodes() override {}
    VEK::NODE_ID add_node(const VEK::ROUTING_GRAPH::NODE& node) override;
    void end_nodes() override {}
    void begin_edges(VEK::ROUTING_GRAPH::EDGE_KIND kind) override;
    void add_edge(const VEK::ROUTING_GRAPH::EDGE& edge) override;
    void end_edges() override {}
    void end_graph() override {}

    /// All in the order of their arrival.
    TEXTS nodes, crf, fcd, blc, virtual_edges;
    /// By node: "NAME x,y,z #re_index length/clipped_length", with the name of its type or of its block.
    std::map<std::string, std::string> details;
    /// What the generation printed.
    std::string output;
    /// With a database: whether its edge cache had changed since the CRF edges began, at each untraced CRF edge.
    std::vector<bool> edge_cache_grown_at_untraced_crf;

private:
    VEK::ITRANSLATE_BUILDER* m_translate;
    std::unique_ptr<VEK_IMPL> m_api;
    std::map<VEK::NODE_ID, std::string> m_names;
    // Unpacked, because the database learns the type of a block only after its first node.
    std::map<std::string, UTIL::BASE_GID_CONVERTER> m_gids;
    std::string written_edge_cache() const;

    TEXTS* m_edges = nullptr;
    std::string m_edge_cache_at_crf;
};

}  // namespace TESTING
