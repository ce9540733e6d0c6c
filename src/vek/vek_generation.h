#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include <absl/base/attributes.h>
#include <absl/container/flat_hash_map.h>
#include <absl/container/node_hash_map.h>

#include "vek/vek_match.h"
#include "vek/vek_node.h"
#include "vek/vek_node_index.h"
#include "vek/vek_routing_graph.h"

class TRN_IBLOCK_HANDLER;

/// Numbers the nodes of each type in each cell of the grid, in the order in which they are made.
class VEK_RE_COUNTERS {
public:
    explicit VEK_RE_COUNTERS(const VEK_GRID_BOUNDS& bounds)
        : m_columns(int64_t{bounds.x_max} + 1), m_rows(int64_t{bounds.y_max} + 1) {}

    /// An internal error for a cell outside the grid. Inline, as each node but those of blocks asks it.
    friend int32_t vek_next_re_index(VEK::LOCATION location, VEK_RE_COUNTERS& counters, VEK_NODE_TYPE type) {
        const int64_t cell = counters.m_columns * location.y + location.x;
        if (cell < 0 || cell >= counters.m_columns * counters.m_rows) counters.fail_outside_grid(location, cell, type);
        return counters.counts_of(cell)[type]++;
    }

private:
    using COUNTS = std::array<int32_t, PB::MUX_DESCRIPTION::MUXTYPE_ARRAYSIZE>;

    static constexpr int64_t NO_CELL = -1;

    struct RECENT {
        int64_t cell = NO_CELL;
        COUNTS* counts = nullptr;
    };

    COUNTS& counts_of(int64_t cell) { return m_recent[0].cell == cell ? *m_recent[0].counts : counts_elsewhere(cell); }
    // Kept out of line, so that the common case saves no registers.
    ABSL_ATTRIBUTE_NOINLINE COUNTS& counts_elsewhere(int64_t cell);
    [[noreturn]] ABSL_ATTRIBUTE_NOINLINE void fail_outside_grid(VEK::LOCATION location, int64_t cell,
                                                                VEK_NODE_TYPE type) const;

    int64_t m_columns;
    int64_t m_rows;
    // The map never moves a cell's counts.
    absl::node_hash_map<int64_t, COUNTS> m_cells;
    // The nodes come block by block, and those of a block lie in one cell or two: the last two cells asked for, the
    // latest first.
    std::array<RECENT, 2> m_recent;
};

/// An internal error for UNKNOWN.
const std::string& vek_node_type_name(VEK_NODE_TYPE type);

/// Some of the ports of each module of one graph, chosen once per module and not at each of its occurrences.
class VEK_PORT_SELECTION {
public:
    explicit VEK_PORT_SELECTION(const H2V_IGRAPH* graph) : m_ports(graph->get_num_modules()) {}

    /// `is_selected` must be the same test in every call.
    template <class TEST>
    const std::vector<H2V_PORT*>& of(H2V_IMODULE* module, TEST is_selected) {
        std::optional<std::vector<H2V_PORT*>>& selected = m_ports[own(module)->get_index()];
        if (!selected) {
            selected.emplace();
            for (H2V_PORT& port : own(module)->get_ports()) {
                if (is_selected(port)) selected->push_back(&port);
            }
        }
        return *selected;
    }

private:
    std::vector<std::optional<std::vector<H2V_PORT*>>> m_ports;
};

/// What the generators of one `generate` share. The nodes in its tables are those of the hybrid hierarchy: the RTL
/// hierarchy, with the insides of each block taken from the BLC graph.
struct VEK_GENERATION {
    using EDGES = std::vector<std::pair<VEK::NODE_ID, VEK::NODE_ID>>;

    VEK_GENERATION(const VEK_BUILD& inputs, const UTIL::IHIERARCHY& hybrid_hierarchy,
                   VEK::ROUTING_GRAPH::IBUILDER& host_builder, VEK::ITRANSLATE_BUILDER* database)
        : build(inputs),
          rtl_zord(inputs.rtl_annss->get_zord()),
          builder(host_builder),
          translate(database),
          hybrid_nodes(hybrid_hierarchy, inputs.rtl_graph, inputs.match),
          rtl_nodes(inputs.instance_tree->get_hierarchy()),
          primary_ids(hybrid_hierarchy),
          secondary_ids(hybrid_hierarchy, VEK_NODE_INDEX::FEW),
          mux_to_blc_node_map(hybrid_hierarchy),
          re_counters(inputs.grid_bounds) {}

    /// The port that a mux output was merged into, or INVALID_NODE.
    UTIL::NODE merged_port(UTIL::NODE mux_output) const {
        const uint32_t port = mux_to_blc_node_map.get(mux_output);
        return port != VEK_NODE_INDEX::NONE ? port : UTIL::INVALID_NODE;
    }

    /// The node whose id stands for a mux output: the port that it was merged into, or else itself.
    UTIL::NODE representative_of(UTIL::NODE mux_output) const {
        const UTIL::NODE port = merged_port(mux_output);
        return port != UTIL::INVALID_NODE ? port : mux_output;
    }

    /// The map holds 32-bit nodes, with NONE for none.
    void merge(UTIL::NODE mux_output, UTIL::NODE port) {
        TRN_CHECK(port < VEK_NODE_INDEX::NONE);
        mux_to_blc_node_map.add(mux_output, 0) = static_cast<uint32_t>(port);
    }

    void add_untraced_edges(const EDGES& edges) const;

    /// Both leave out spare rows.
    void walk_top_level_blocks(TRN_IVISITOR& visitor) const;
    /// The mux walk asks `blocks`, if there is one, at each top-level block.
    void walk_muxes(TRN_IVISITOR& visitor, TRN_IBLOCK_HANDLER* blocks = nullptr) const;

    const VEK_BUILD& build;
    H2V_ZORD_VIEW& rtl_zord;
    VEK::ROUTING_GRAPH::IBUILDER& builder;
    /// Null unless this generation fills a database.
    VEK::ITRANSLATE_BUILDER* translate;

    VEK_NODE_LOCATOR hybrid_nodes;
    /// The numbering of the instance tree and of the translate database.
    VEK_NODE_LOCATOR rtl_nodes;

    /// The host's ids: of the port itself, and of the HIPI node of a mux output.
    VEK_NODE_INDEX primary_ids;
    VEK_NODE_INDEX secondary_ids;
    VEK_NODE_INDEX mux_to_blc_node_map;
    VEK_RE_COUNTERS re_counters;

    /// Edges that turn up while the nodes are made, and wait for their kind's turn.
    EDGES cached_crf_edges;
    EDGES virtual_edges;
};

static_assert(VEK_NODE_INDEX::NONE == VEK::NO_NODE_ID);
