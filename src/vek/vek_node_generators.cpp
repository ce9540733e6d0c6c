#include "vek/vek_node_generators.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/types/span.h>

#include "h2v/h2v_fan_trace.h"
#include "h2v/h2v_ranges.h"
#include "h2v/h2v_zord.h"
#include "vek/vek_counts.h"
#include "vek/vek_full_traverse.h"
#include "vek/vek_spare_rows.h"
#include "vek/vek_trace_memo.h"
#include "vek/vek_translate_builder.h"

namespace {

using VEK::NODE_ID;

/// Enters the node of an RTL port into the translate database, if there is one.
void vek_register_node(VEK_GENERATION& generation, H2V_INSTANCE_SPAN instances, H2V_IPORT* port,
                       const NODE_IMPL& node) {
    if (generation.translate == nullptr) return;
    generation.translate->add_routing_node(generation.rtl_nodes.node_of(instances, port), node);
}

/// The same for a port of the instance at `instance_node` in the hierarchy of the instance tree, which numbers the
/// modules of the RTL graph as the graph does.
void vek_register_node(VEK_GENERATION& generation, UTIL::NODE instance_node, H2V_IPORT* port, const NODE_IMPL& node) {
    if (generation.translate == nullptr) return;
    const UTIL::MODULE_INDEX module = own(own(port)->get_parent())->get_index();
    const UTIL::NODE port_node =
        generation.rtl_nodes.get_hierarchy().get_port_node(module, instance_node, own(port)->get_index());
    generation.translate->add_routing_node(port_node, node);
}

UTIL::NODE valid_node_of(VEK_GENERATION& generation, H2V_INSTANCE_SPAN instances, H2V_IPORT* port) {
    const UTIL::NODE vek_id = generation.hybrid_nodes.node_of(instances, port);
    TRN_CHECK(vek_id != UTIL::IHIERARCHY::INVALID_NODE);
    return vek_id;
}

/// The cell of the top-level block that the walk is in.
VEK::LOCATION current_cell(const TRN_ITRAVERSE& walk) {
    const PB::ZORD_POSITION& position = walk.get_position();
    TRN_CHECK_TEXT(position.col() != ZORD_NO_POSITION && position.row() != ZORD_NO_POSITION,
                   "cur_position.col() != -1 && cur_position.row() != -1");
    return {position.col(), position.row(), 0};
}

/// The mux output that a trace for drivers has found, or null.
const TRN_TRACE_RES* only_driver(const TRN_RTL_ITRACE& tracer) {
    if (tracer.get_res().empty()) return nullptr;
    TRN_CHECK_TEXT(tracer.get_res().size() == 1, "m_tracer->get_res().size() == 1");
    return &tracer.get_res().front();
}

/// The nodes inside a block, as the first occurrence of its module made them, in the order of the walk.
///
/// Every occurrence of a block module has the same BLC insides, with the same annotations and hybrid offsets, and each
/// instance in them lies at the same offset from the block's cell. Nothing inside is traced or entered in the
/// database. So another occurrence makes the same nodes, at its own node and cell, unless its cell puts an instance
/// where the walk would warn or fail: `fits` tells.
class VEK_BLOCK_INSIDES {
public:
    struct NODE {
        UNIQUE_PORT_IMPL port;
        VEK_NODE_TYPE type;
        int32_t re_index;
        /// From the block's node.
        uint32_t offset;
    };

    struct INSTANCE {
        /// Below the block.
        std::vector<H2V_IINSTANCE*> chain;
        /// From the block's cell.
        std::array<int64_t, 3> offset;
        /// Its nodes in `get_nodes`, which follow each other.
        uint32_t first_node = 0;
        uint32_t end_node = 0;
    };

    /// A node's offset, and its position in `get_nodes`.
    struct PLACE {
        uint32_t offset;
        uint32_t position;
    };

    bool is_complete() const { return m_is_complete; }
    void complete() {
        m_is_complete = true;
        for (uint32_t position = 0; position < m_nodes.size(); ++position) {
            m_places.push_back({m_nodes[position].offset, position});
        }
        std::sort(m_places.begin(), m_places.end(), [](PLACE a, PLACE b) { return a.offset < b.offset; });
    }

    void add_instance(H2V_INSTANCE_SPAN chain, VEK::LOCATION cell, VEK::LOCATION location) {
        INSTANCE& instance = m_instances.emplace_back();
        instance.chain.assign(chain.begin(), chain.end());
        instance.offset = difference(location, cell);
        instance.first_node = instance.end_node = static_cast<uint32_t>(m_nodes.size());
    }

    void add_node(const NODE& node) {
        m_nodes.push_back(node);
        m_instances.back().end_node = static_cast<uint32_t>(m_nodes.size());
    }

    /// Whether every instance inside the block at `cell` and `depth` has a location and a chain that the walk allows,
    /// and each node a cell.
    bool fits(VEK::LOCATION cell, size_t depth) const {
        const auto is_int32 = [](int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; };
        for (const INSTANCE& instance : m_instances) {
            if (depth + instance.chain.size() > H2V_MAX_DEPTH) return false;
            const std::array<int64_t, 3> location = sum(cell, instance.offset);
            if (!std::all_of(location.begin(), location.end(), is_int32)) return false;
            const bool has_nodes = instance.first_node != instance.end_node;
            if (has_nodes && (location[0] == ZORD_NO_POSITION || location[1] == ZORD_NO_POSITION)) return false;
        }
        return true;
    }

    const std::vector<INSTANCE>& get_instances() const { return m_instances; }
    absl::Span<const NODE> nodes_of(const INSTANCE& instance) const {
        return absl::MakeConstSpan(m_nodes).subspan(instance.first_node, instance.end_node - instance.first_node);
    }
    /// The places of the nodes in the order of their offsets.
    const std::vector<PLACE>& get_places() const { return m_places; }

    static VEK::LOCATION location_of(const INSTANCE& instance, VEK::LOCATION cell) {
        const std::array<int64_t, 3> location = sum(cell, instance.offset);
        return {static_cast<int32_t>(location[0]), static_cast<int32_t>(location[1]),
                static_cast<int32_t>(location[2])};
    }

private:
    static std::array<int64_t, 3> difference(VEK::LOCATION a, VEK::LOCATION b) {
        return {int64_t{a.x} - b.x, int64_t{a.y} - b.y, int64_t{a.index} - b.index};
    }
    static std::array<int64_t, 3> sum(VEK::LOCATION a, const std::array<int64_t, 3>& b) {
        return {a.x + b[0], a.y + b[1], a.index + b[2]};
    }

    std::vector<NODE> m_nodes;
    std::vector<PLACE> m_places;
    std::vector<INSTANCE> m_instances;
    bool m_is_complete = false;
};

class VEK_BLC_NODE_GENERATOR final : public VEK_VISITOR_BASE {
public:
    explicit VEK_BLC_NODE_GENERATOR(VEK_GENERATION& generation)
        : m_generation(generation),
          m_walk(this, generation.build.rtl_annss, generation.build.blc_annss, generation.build.instance_tree,
                 generation.build.position),
          m_tracer(trn_create_rtl_tracer_for_blc_node_generator(generation.build.rtl_annss)),
          m_drivers(generation.build),
          m_repeats(vek_repeating_modules(generation.build)),
          m_insides(generation.build.rtl_graph->get_num_modules()) {}

    void run() { m_walk.traverse_full(m_generation.build.rtl_graph, m_generation.build.blc_graph); }

    void set_traverse(TRN_ITRAVERSE* /*traverse*/) override { TRN_FAIL("Illegal call"); }
    void set_annss(H2V_IANNSS* annotations) override { m_zord = &annotations->get_zord(); }

    void enter_instance(H2V_IINSTANCE* instance) override {
        const bool is_block = m_walk.is_on_rtl();
        if (m_recording != nullptr) {
            m_recording->add_instance(H2V_INSTANCE_SPAN(m_walk.get_hier_blks()).subspan(m_block_depth), m_block_cell,
                                      m_walk.get_location_data());
        }
        if (!add_nodes(instance)) {
            // What the walk warned of here depends on the block's cell.
            if (m_recording != nullptr) *std::exchange(m_recording, nullptr) = VEK_BLOCK_INSIDES();
            return;
        }
        if (is_block) enter_block(instance);
    }

    void leave_instance(H2V_IINSTANCE* /*instance*/) override {
        if (!m_walk.is_on_rtl()) return;
        if (m_recording != nullptr) std::exchange(m_recording, nullptr)->complete();
        for (const auto& [port_node, id] : m_block_ports) m_generation.primary_ids.add(port_node, id);
        m_block_ports.clear();
    }

private:
    /// False if the walk warned of the instance's location and left its nodes out.
    bool add_nodes(H2V_IINSTANCE* instance) {
        const H2V_MODULE* master = own(instance->get_module());
        const std::vector<ELEMENT>& elements = elements_of(master);
        if (elements.empty()) return true;
        const VEK::LOCATION location = m_walk.get_location_data();
        if (location.x == ZORD_NO_POSITION || location.y == ZORD_NO_POSITION) {
            warn_of_invalid_offset(elements.front().port);
            return false;
        }
        const PB::ZORD_MODULE& record = m_zord->get(master);
        const PB::ZORD_MODULE& block = is_prim_mux(record) ? m_zord->get(instance->get_parent()) : record;

        const H2V_INSTANCE_SPAN path = m_walk.get_hier_blks();
        for (const ELEMENT& element : elements) {
            H2V_PORT& port = *element.port;
            const PB::ZORD_APORT& annotation = *element.annotation;
            const UTIL::NODE port_node = valid_node_of(m_generation, path, &port);
            NODE_IMPL node(m_generation.build.grid_bounds, path,
                           {&port, block, NS_SYMBOL::SYM(annotation.logical_name())}, annotation.re_name(), location);
            node.set_re_index(annotation.re_index());
            const NODE_ID id = m_generation.builder.add_node(node);
            if (!m_walk.is_on_rtl()) {
                m_generation.primary_ids.add(port_node, id);
                if (m_recording != nullptr) {
                    m_recording->add_node({node.get_port(), annotation.re_name(), annotation.re_index(),
                                           static_cast<uint32_t>(port_node - m_block_node)});
                }
                continue;
            }

            m_block_ports.emplace_back(port_node, id);
            vek_register_node(m_generation, path, &port, node);
            if (!port.is_output()) let_driver_merge(&port);
        }
        return true;
    }

    /// A port that is a routing element, and its record.
    struct ELEMENT {
        H2V_PORT* port;
        const PB::ZORD_APORT* annotation;
    };

    /// Those among the ports of a module, found once for each module of either graph.
    const std::vector<ELEMENT>& elements_of(const H2V_MODULE* module) {
        const auto [known, is_new] = m_elements.try_emplace(module);
        if (is_new) {
            for (H2V_PORT& port : module->get_ports()) {
                const PB::ZORD_APORT& annotation = m_zord->get(&port);
                if (is_routing_element(annotation)) known->second.push_back({&port, &annotation});
            }
        }
        return known->second;
    }

    /// Replays the insides of the block if an earlier occurrence has made them, or else has the walk make them.
    void enter_block(H2V_IINSTANCE* instance) {
        const UTIL::MODULE_INDEX module = own(instance->get_module())->get_index();
        if (!m_repeats[module]) return;
        m_block_node = m_generation.hybrid_nodes.locate(m_walk.get_hier_blks()).node;
        m_block_cell = m_walk.get_location_data();
        VEK_BLOCK_INSIDES& insides = m_insides[module];
        if (!insides.is_complete()) {
            m_recording = &insides;
            m_block_depth = m_walk.get_hier_blks().size();
        } else if (insides.fits(m_block_cell, m_walk.get_hier_blks().size())) {
            replay(insides);
            m_walk.skip_insides();
        }
    }

    void replay(const VEK_BLOCK_INSIDES& insides) {
        m_path.assign(m_walk.get_hier_blks().begin(), m_walk.get_hier_blks().end());
        const size_t block_depth = m_path.size();
        for (const VEK_BLOCK_INSIDES::INSTANCE& instance : insides.get_instances()) {
            const absl::Span<const VEK_BLOCK_INSIDES::NODE> nodes = insides.nodes_of(instance);
            if (nodes.empty()) continue;
            m_path.resize(block_depth + instance.chain.size());
            std::copy(instance.chain.begin(), instance.chain.end(),
                      m_path.begin() + static_cast<ptrdiff_t>(block_depth));
            const VEK::LOCATION location = VEK_BLOCK_INSIDES::location_of(instance, m_block_cell);
            // The nodes of one instance differ only in their ports.
            NODE_IMPL node(m_generation.build.grid_bounds, m_path, nodes.front().port, nodes.front().type, location);
            for (const VEK_BLOCK_INSIDES::NODE& cached : nodes) {
                node.set_port(cached.port, cached.type);
                node.set_re_index(cached.re_index);
                m_ids.push_back(m_generation.builder.add_node(node));
            }
        }
        for (const auto& [offset, position] : insides.get_places()) {
            m_generation.primary_ids.add(m_block_node + offset, m_ids[position]);
        }
        m_ids.clear();
    }

    void warn_of_invalid_offset(const H2V_IPORT* port) const {
        std::cout << "Warning: Invalid offset found! port " << port->get_name() << " module "
                  << port->get_parent()->get_name() << " at ";
        h2v_print_instances(std::cout, m_walk.get_hier_blks()) << std::endl;
    }

    void let_driver_merge(H2V_IPORT* input) {
        if (H2V_IPORT* driver = find_driver(input)) {
            m_generation.rtl_zord.get(driver).set_merge_type(PB::ZORD_APORT::POTENTIAL_MERGE);
        }
    }

    /// The mux output that alone drives the input, or null.
    H2V_IPORT* find_driver(H2V_IPORT* input) {
        const H2V_INSTANCE_SPAN start = m_walk.get_hier_blks();
        if (const auto found = m_drivers.find(start, input)) return *found->result;
        H2V_IPORT* driver = trace_driver(start, input);
        m_drivers.add(start, input, m_tracer->get_enclosing_depth(), driver);
        return driver;
    }

    H2V_IPORT* trace_driver(H2V_INSTANCE_SPAN start, H2V_IPORT* input) {
        m_tracer->restart(start);
        m_tracer->trace_up_input(input);
        const TRN_TRACE_RES* driver = only_driver(*m_tracer);
        return driver != nullptr ? driver->m_port : nullptr;
    }

    VEK_GENERATION& m_generation;
    VEK_FULL_TRAVERSE_BLC m_walk;
    H2V_ZORD_VIEW* m_zord = nullptr;
    std::unique_ptr<TRN_RTL_TRACER_SIMPLE> m_tracer;
    VEK_TRACE_MEMO<H2V_IPORT*> m_drivers;

    // The modules of the two graphs share indexes, but not addresses.
    absl::flat_hash_map<const H2V_MODULE*, std::vector<ELEMENT>> m_elements;
    // By the index of the block's RTL module.
    std::vector<bool> m_repeats;
    std::vector<VEK_BLOCK_INSIDES> m_insides;
    // Those of the block that the walk is in, and what it is recording there, if anything.
    VEK_BLOCK_INSIDES* m_recording = nullptr;
    UTIL::NODE m_block_node = UTIL::INVALID_NODE;
    VEK::LOCATION m_block_cell;
    size_t m_block_depth = 0;
    H2V_INSTANCES m_path;
    // The index takes ascending nodes fastest. So the ids of a block's own ports, which follow its insides in the
    // hierarchy, wait until the walk leaves it, and those of replayed insides are entered in the order of their nodes.
    std::vector<std::pair<UTIL::NODE, NODE_ID>> m_block_ports;
    std::vector<NODE_ID> m_ids;
};

class VEK_INSERT_NODE_GENERATOR final : public VEK_VISITOR_BASE {
public:
    explicit VEK_INSERT_NODE_GENERATOR(VEK_GENERATION& generation)
        : m_generation(generation),
          m_inserted_ports(generation.build.rtl_graph),
          m_tracer(trn_create_rtl_tracer_for_blc_node_generator(generation.build.rtl_annss)) {}

    void enter_instance(H2V_IINSTANCE* instance) override {
        const TRN_ITRAVERSE& walk = traversal("VEK_BLC_NODE_GENERATOR");
        const H2V_INSTANCE_SPAN path = walk.get_hier_blks();
        H2V_ZORD_VIEW& zord = m_generation.rtl_zord;
        const auto is_inserted = [&](const H2V_PORT& port) { return zord.get(&port).is_inserted_re(); };

        for (H2V_PORT* port : m_inserted_ports.of(instance->get_module(), is_inserted)) {
            const VEK::LOCATION cell = current_cell(walk);
            const UTIL::NODE port_node = valid_node_of(m_generation, path, port);
            const VEK_NODE_TYPE type = zord.get(port).re_name();
            NODE_IMPL node(m_generation.build.grid_bounds, path, {port, zord.get(port->get_parent())}, type, cell);
            node.set_re_index(vek_next_re_index(cell, m_generation.re_counters, type));
            m_generation.primary_ids.add(port_node, m_generation.builder.add_node(node));
            vek_register_node(m_generation, path, port, node);

            if (!port->is_input()) {
                m_tracer->restart(path);
                m_tracer->trace_down_output(port);
                merge_driver_into(port_node);
            }
            if (!port->is_output()) {
                m_tracer->restart(path);
                m_tracer->trace_up_input(port);
                merge_driver_into(port_node);
            }
        }
    }

private:
    void merge_driver_into(UTIL::NODE port_node) {
        const TRN_TRACE_RES* driver = only_driver(*m_tracer);
        if (driver == nullptr) return;
        PB::ZORD_APORT& annotation = m_generation.rtl_zord.get(driver->m_port);
        if (annotation.merge_type() == PB::ZORD_APORT::MERGE) {
            m_generation.merge(valid_node_of(m_generation, driver->m_instances, driver->m_port), port_node);
        } else {
            annotation.set_merge_type(PB::ZORD_APORT::POTENTIAL_MERGE);
        }
    }

    VEK_GENERATION& m_generation;
    VEK_PORT_SELECTION m_inserted_ports;
    std::unique_ptr<TRN_RTL_TRACER_SIMPLE> m_tracer;
};

/// Makes the nodes of the mux outputs. The muxes below a top-level block module that repeats are noted, in the order of
/// the walk, at its first occurrence, with all that holds for them in every occurrence; the others are made from those
/// notes, at their own nodes and cell, without a walk below them.
class VEK_MUX_NODE_GENERATOR final : public VEK_VISITOR_BASE, public TRN_IBLOCK_HANDLER {
public:
    explicit VEK_MUX_NODE_GENERATOR(VEK_GENERATION& generation)
        : m_generation(generation),
          m_zord(generation.rtl_zord),
          m_modules(generation.build.rtl_graph->get_num_modules()),
          m_tracer(trn_create_rtl_tracer_for_crf_node_generator(generation.build.rtl_annss)),
          m_loads(generation.build),
          m_repeats(vek_repeating_modules(generation.build)),
          m_blocks(generation.build.rtl_graph->get_num_modules()),
          m_holds_blocks(generation.build.rtl_graph->get_num_modules()) {}

    void enter_instance(H2V_IINSTANCE* instance) override {
        const TRN_ITRAVERSE& walk = traversal("VEK_NODE_GENERATOR");
        const MUX_MODULE& module = mux_module(own(instance)->get_module());
        const PB::ZORD_MODULE& record = *module.record;
        if (record.mux_desc().is_first_stage()) return;

        const PB::ZORD_MODULE_MUX_DESC& description = mux_desc_of(m_zord, instance, record);
        const MUX mux{walk.get_hier_blks(), record, description, current_cell(walk), walk.get_node()};
        NOTED_MUX* noted = note(mux, module, description);
        for (const MUX_MODULE::OUTPUT& output : module.outputs) {
            const UTIL::NODE mux_node = m_generation.hybrid_nodes.node_of(mux.path, output.port);
            TRN_CHECK(mux_node != UTIL::IHIERARCHY::INVALID_NODE);
            add_output(mux, module, output, mux_node, nullptr);
            if (noted != nullptr) noted->outputs.push_back(note(mux, output, mux_node, noted->chain.size()));
        }
    }

    bool enter_block(H2V_IINSTANCE* block) override {
        const TRN_ITRAVERSE& walk = traversal("VEK_NODE_GENERATOR");
        const UTIL::MODULE_INDEX module = own(block->get_module())->get_index();
        BLOCK_MUXES& muxes = m_blocks[module];
        if (muxes.state == BLOCK_MUXES::COMPLETE &&
            walk.get_hier_blks().size() + muxes.longest_chain <= H2V_MAX_DEPTH) {
            replay(muxes);
            return true;
        }
        // A block inside another takes placements of its own, which may be spare in one occurrence and not in the next.
        if (muxes.state == BLOCK_MUXES::UNKNOWN && m_repeats[module] && !holds_blocks(block->get_module())) {
            muxes.state = BLOCK_MUXES::NOTING;
            m_noting = &muxes;
            m_block_depth = walk.get_hier_blks().size();
            m_block_node = m_generation.hybrid_nodes.locate(walk.get_hier_blks()).node;
            m_block_rtl_node = walk.get_node();
        }
        return false;
    }

    void leave_block(H2V_IINSTANCE* /*block*/) override {
        if (m_noting == nullptr || traversal("VEK_NODE_GENERATOR").get_hier_blks().size() != m_block_depth) return;
        std::exchange(m_noting, nullptr)->state = BLOCK_MUXES::COMPLETE;
    }

private:
    /// The routing elements that a mux output drives, and whether it drives muxes too; of the last element, the chain
    /// of instances down to it from the occurrence that holds the trace for them, and its node.
    struct LOADS {
        size_t n_elements = 0;
        bool drives_muxes = false;
        std::vector<H2V_IINSTANCE*> chain;
        H2V_IPORT* port = nullptr;
        /// Whether the hierarchy numbers the last element, and how far its node lies from the mux output's.
        bool is_numbered = false;
        UTIL::NODE element = 0;
    };

    /// Loads that hold in the occurrence that the last `chain_length` instances of the mux lead down from.
    struct FOUND_LOADS {
        const LOADS* loads;
        size_t chain_length;
    };

    /// What the generator asks of a mux module, which is the same at each of its occurrences. The merge types stay as
    /// the earlier passes left them while this one runs.
    struct MUX_MODULE {
        struct OUTPUT {
            H2V_PORT* port;
            PB::ZORD_APORT_MERGE_TYPE merge_type;
        };

        const PB::ZORD_MODULE* record;
        bool has_hipi_nodes;
        /// The primary outputs.
        std::vector<OUTPUT> outputs;
    };

    /// A mux below a top-level block, as it is in every occurrence of the block's module.
    struct NOTED_MUX {
        /// What the trace memo holds for an output, under a key that takes the last instances `above` the block.
        struct HELD_LOADS {
            H2V_INSTANCES above;
            LOADS loads;
            size_t chain_length;
        };

        struct OUTPUT {
            /// From the block's node to the output's.
            UTIL::NODE offset;
            /// For an output that may merge, as earlier occurrences found them.
            std::vector<HELD_LOADS> loads;
        };

        /// Below the block.
        std::vector<H2V_IINSTANCE*> chain;
        const MUX_MODULE* module;
        const PB::ZORD_MODULE_MUX_DESC* description;
        /// From the block's node in the hierarchy of the instance tree to the mux's.
        UTIL::NODE rtl_offset;
        /// As in `module`.
        std::vector<OUTPUT> outputs;
    };

    struct BLOCK_MUXES {
        enum STATE : uint8_t { UNKNOWN, NOTING, COMPLETE };

        STATE state = UNKNOWN;
        std::vector<NOTED_MUX> muxes;
        size_t longest_chain = 0;
    };

    const MUX_MODULE& mux_module(H2V_IMODULE* master) {
        std::optional<MUX_MODULE>& known = m_modules[own(master)->get_index()];
        if (known) return *known;
        const PB::ZORD_MODULE& record = m_zord.get(master);
        TRN_CHECK_TEXT(is_prim_mux(record), "an_module.level() == PB::ZORD::MODULE::PRIM_MUX");
        known = MUX_MODULE{&record, has_hipi_nodes(record), {}};
        for (H2V_PORT& port : own(master)->get_ports()) {
            if (is_primary_output(m_zord, &port)) known->outputs.push_back({&port, m_zord.get(&port).merge_type()});
        }
        return *known;
    }

    struct MUX {
        H2V_INSTANCE_SPAN path;
        const PB::ZORD_MODULE& record;
        const PB::ZORD_MODULE_MUX_DESC& description;
        VEK::LOCATION cell;
        /// In the hierarchy of the instance tree.
        UTIL::NODE rtl_node;
    };

    /// Whether a top-level block lies below the module, where the walk goes: through all but muxes.
    bool holds_blocks(H2V_IMODULE* module) {
        std::optional<bool>& known = m_holds_blocks[own(module)->get_index()];
        if (known) return *known;
        known = false;
        for (H2V_IINSTANCE* instance : instances(module)) {
            const PB::ZORD_MODULE& record = m_zord.get(instance->get_module());
            if (is_top_level_ip(record) || (!is_prim_mux(record) && holds_blocks(instance->get_module()))) {
                known = true;
                break;
            }
        }
        return *known;
    }

    /// The entry for a mux of the block that is being noted, or null.
    NOTED_MUX* note(const MUX& mux, const MUX_MODULE& module, const PB::ZORD_MODULE_MUX_DESC& description) {
        if (m_noting == nullptr) return nullptr;
        const H2V_INSTANCE_SPAN chain = mux.path.subspan(m_block_depth);
        m_noting->longest_chain = std::max(m_noting->longest_chain, chain.size());
        return &m_noting->muxes.emplace_back(
            NOTED_MUX{{chain.begin(), chain.end()}, &module, &description, mux.rtl_node - m_block_rtl_node, {}});
    }

    NOTED_MUX::OUTPUT note(const MUX& mux, const MUX_MODULE::OUTPUT& output, UTIL::NODE mux_node,
                           size_t chain_in_block) {
        NOTED_MUX::OUTPUT noted{mux_node - m_block_node, {}};
        if (output.merge_type != PB::ZORD_APORT::POTENTIAL_MERGE) return noted;
        if (const auto found = m_loads.find(mux.path, output.port)) {
            hold_loads(noted, above_block_of(mux, chain_in_block), chain_in_block,
                       {found->result, found->chain_length});
        }
        return noted;
    }

    /// The loads of an output that may merge, in the mux that the walk would be at.
    FOUND_LOADS loads_of(NOTED_MUX::OUTPUT& noted, const MUX& mux, H2V_PORT* output, UTIL::NODE mux_node,
                         size_t chain_in_block) {
        const H2V_INSTANCE_SPAN above = above_block_of(mux, chain_in_block);
        for (const NOTED_MUX::HELD_LOADS& held : noted.loads) {
            if (ends_with(above, held.above)) return {&held.loads, held.chain_length};
        }
        const FOUND_LOADS found = find_loads(mux.path, output, mux_node);
        hold_loads(noted, above, chain_in_block, found);
        return found;
    }

    static H2V_INSTANCE_SPAN above_block_of(const MUX& mux, size_t chain_in_block) {
        return mux.path.first(mux.path.size() - chain_in_block);
    }

    /// Keeps loads of the output of a mux that the trace memo holds, if there is room. A key that lies inside the block
    /// holds in all of its occurrences; one that reaches above it, in those below the same instances.
    void hold_loads(NOTED_MUX::OUTPUT& noted, H2V_INSTANCE_SPAN above_block, size_t chain_in_block, FOUND_LOADS found) {
        // Most blocks have one place in the module around them, and a few more.
        constexpr size_t MAX_HELD = 4;
        if (noted.loads.size() >= MAX_HELD || found.loads == &m_traced) return;
        const H2V_INSTANCE_SPAN above =
            above_block.last(found.chain_length > chain_in_block ? found.chain_length - chain_in_block : 0);
        noted.loads.push_back({{above.begin(), above.end()}, *found.loads, found.chain_length});
    }

    static bool ends_with(H2V_INSTANCE_SPAN instances, const H2V_INSTANCES& end) {
        return instances.size() >= end.size() && std::equal(end.begin(), end.end(), instances.end() - end.size());
    }

    /// Makes the nodes of the muxes below the block that the walk is at, as the walk below it would.
    void replay(BLOCK_MUXES& block) {
        if (block.muxes.empty()) return;
        const TRN_ITRAVERSE& walk = traversal("VEK_NODE_GENERATOR");
        const VEK::LOCATION cell = current_cell(walk);
        const UTIL::NODE block_node = m_generation.hybrid_nodes.locate(walk.get_hier_blks()).node;
        const UTIL::NODE block_rtl_node = walk.get_node();
        const size_t block_depth = walk.get_hier_blks().size();
        // Room for the longest chain, of which each mux takes what it needs.
        m_path.assign(walk.get_hier_blks().begin(), walk.get_hier_blks().end());
        m_path.resize(block_depth + block.longest_chain);
        for (NOTED_MUX& noted : block.muxes) {
            std::copy(noted.chain.begin(), noted.chain.end(), m_path.begin() + static_cast<ptrdiff_t>(block_depth));
            const H2V_INSTANCE_SPAN path(m_path.data(), block_depth + noted.chain.size());
            const MUX mux{path, *noted.module->record, *noted.description, cell, block_rtl_node + noted.rtl_offset};
            for (size_t i = 0; i < noted.outputs.size(); ++i) {
                const MUX_MODULE::OUTPUT& output = noted.module->outputs[i];
                const UTIL::NODE mux_node = block_node + noted.outputs[i].offset;
                if (output.merge_type != PB::ZORD_APORT::POTENTIAL_MERGE) {
                    add_output(mux, *noted.module, output, mux_node, nullptr);
                    continue;
                }
                const FOUND_LOADS loads = loads_of(noted.outputs[i], mux, output.port, mux_node, noted.chain.size());
                add_output(mux, *noted.module, output, mux_node, &loads);
            }
        }
    }

    /// `loads`, if known, are those of the output.
    void add_output(const MUX& mux, const MUX_MODULE& module, const MUX_MODULE::OUTPUT& output, UTIL::NODE mux_node,
                    const FOUND_LOADS* loads) {
        const std::optional<NODE_ID> node_id = represent_output(mux, output, mux_node, loads);
        if (!node_id) return;
        TRN_CHECK_TEXT(*node_id != VEK::NO_NODE_ID, "node_id != 0xffffffff");
        if (module.has_hipi_nodes) add_hipi_node(mux, output.port, mux_node, *node_id);
    }

    /// The id that stands for the output: that of a new node, or of the port that it merges into. None if that port is
    /// in a spare row, and so the output drives nothing.
    std::optional<NODE_ID> represent_output(const MUX& mux, const MUX_MODULE::OUTPUT& output, UTIL::NODE mux_node,
                                            const FOUND_LOADS* loads) {
        switch (output.merge_type) {
            case PB::ZORD_APORT::POTENTIAL_MERGE:
                return merge_if_possible(mux, output.port, mux_node,
                                         loads != nullptr ? *loads : find_loads(mux.path, output.port, mux_node));
            case PB::ZORD_APORT::MERGE: {
                const UTIL::NODE port = m_generation.merged_port(mux_node);
                TRN_CHECK_TEXT(port != UTIL::INVALID_NODE, "blc_node_iter != m_mux_to_blc_node_map->end()");
                return m_generation.primary_ids.get(port);
            }
            default: return add_output_node(mux, output.port, mux_node);
        }
    }

    // An output that drives one routing element and nothing else needs no node of its own.
    std::optional<NODE_ID> merge_if_possible(const MUX& mux, H2V_PORT* output, UTIL::NODE mux_node, FOUND_LOADS found) {
        const LOADS& loads = *found.loads;
        if (loads.n_elements == 0) return add_output_node(mux, output, mux_node);

        TRN_CHECK_TEXT(!loads.drives_muxes || loads.n_elements == 1, "m_tracer->m_blc_res.size() == 1");
        const UTIL::NODE blc_node = loads.is_numbered ? mux_node + loads.element : UTIL::INVALID_NODE;
        if (!loads.drives_muxes && loads.n_elements == 1) {
            TRN_CHECK(blc_node != UTIL::IHIERARCHY::INVALID_NODE);
            m_generation.merge(mux_node, blc_node);
            const NODE_ID id = m_generation.primary_ids.get(blc_node);
            if (id == VEK::NO_NODE_ID && is_in_spare_row(mux.path.first(mux.path.size() - found.chain_length), loads))
                return std::nullopt;
            return id;
        }

        const NODE_ID id = add_output_node(mux, output, mux_node);
        // A port in a spare row has no node.
        const NODE_ID element_id = m_generation.primary_ids.get(blc_node);
        if (element_id != VEK::NO_NODE_ID) m_generation.cached_crf_edges.emplace_back(id, element_id);
        return id;
    }

    /// The memo's copy if the memo holds the loads, and else `m_traced`, until the next trace.
    FOUND_LOADS find_loads(H2V_INSTANCE_SPAN path, H2V_PORT* output, UTIL::NODE mux_node) {
        if (const auto found = m_loads.find(path, output)) return {found->result, found->chain_length};
        m_tracer->restart(path);
        m_tracer->trace_up_output(output);
        const TRN_HITS& elements = m_tracer->get_blc_res();
        size_t depth = m_tracer->get_enclosing_depth();
        // Counted from the top module, the element needs no occurrence around it.
        if (!elements.empty() && !is_below(path.first(depth), elements.back().m_instances)) depth = 0;
        m_traced = LOADS{};
        m_traced.n_elements = elements.size();
        m_traced.drives_muxes = !m_tracer->get_primary_res().empty();
        if (!elements.empty()) {
            const TRN_TRACE_RES& last = elements.back();
            const UTIL::NODE node = m_generation.hybrid_nodes.node_of(last.m_instances, last.m_port);
            m_traced.chain.assign(last.m_instances.begin() + static_cast<ptrdiff_t>(depth), last.m_instances.end());
            m_traced.port = last.m_port;
            m_traced.is_numbered = node != UTIL::INVALID_NODE;
            // Both lie in the occurrence that holds the trace, a fixed distance apart, which may be downwards.
            m_traced.element = node - mux_node;
        }
        if (const auto kept = m_loads.add(path, output, depth, m_traced)) return {kept->result, kept->chain_length};
        return {&m_traced, path.size() - depth};
    }

    static bool is_below(H2V_INSTANCE_SPAN around, H2V_INSTANCE_SPAN instances) {
        return instances.size() >= around.size() && std::equal(around.begin(), around.end(), instances.begin());
    }

    bool is_in_spare_row(H2V_INSTANCE_SPAN around, const LOADS& loads) const {
        H2V_INSTANCES instances(around.begin(), around.end());
        instances.insert(instances.end(), loads.chain.begin(), loads.chain.end());
        return vek_is_in_spare_row(m_generation.build, TRN_TRACE_RES(instances, loads.port));
    }

    NODE_ID add_output_node(const MUX& mux, H2V_PORT* output, UTIL::NODE mux_node) {
        const VEK_NODE_TYPE type = mux.description.mux_type();
        NODE_IMPL node(m_generation.build.grid_bounds, mux.path, {output, mux.record}, type, mux.cell);
        node.set_wire(mux.description.dir(), mux.description.length());
        node.set_re_index(vek_next_re_index(node.get_location(), m_generation.re_counters, type));
        const NODE_ID id = m_generation.primary_ids.add(mux_node, m_generation.builder.add_node(node));
        vek_register_node(m_generation, mux.rtl_node, output, node);
        return id;
    }

    void add_hipi_node(const MUX& mux, H2V_PORT* output, UTIL::NODE mux_node, NODE_ID output_id) {
        const VEK_NODE_TYPE type = mux.description.hipi_mux_type();
        NODE_IMPL node(m_generation.build.grid_bounds, mux.path, {output, mux.record}, type, mux.cell);
        node.set_re_index(vek_next_re_index(mux.cell, m_generation.re_counters, type));
        const NODE_ID id = m_generation.builder.add_node(node);
        m_generation.secondary_ids.add(mux_node, id);
        m_generation.virtual_edges.emplace_back(id, output_id);
    }

    VEK_GENERATION& m_generation;
    H2V_ZORD_VIEW& m_zord;
    // By module index.
    std::vector<std::optional<MUX_MODULE>> m_modules;
    std::unique_ptr<TRN_RTL_TRACER_FOR_CRF_NODE_GENERATOR> m_tracer;
    VEK_TRACE_MEMO<LOADS> m_loads;
    // What the last trace found.
    LOADS m_traced;

    // By the index of the block's module.
    std::vector<bool> m_repeats;
    std::vector<BLOCK_MUXES> m_blocks;
    std::vector<std::optional<bool>> m_holds_blocks;
    // Those of the block that the walk is noting, if any, and the block's depth and nodes.
    BLOCK_MUXES* m_noting = nullptr;
    size_t m_block_depth = 0;
    UTIL::NODE m_block_node = UTIL::INVALID_NODE;
    UTIL::NODE m_block_rtl_node = UTIL::INVALID_NODE;
    // The path of a mux that is replayed.
    H2V_INSTANCES m_path;
};

}  // namespace

void vek_generate_block_nodes(VEK_GENERATION& generation) {
    VEK_BLC_NODE_GENERATOR(generation).run();
}

void vek_generate_inserted_nodes(VEK_GENERATION& generation) {
    VEK_INSERT_NODE_GENERATOR generator(generation);
    generation.walk_top_level_blocks(generator);
}

void vek_generate_mux_nodes(VEK_GENERATION& generation) {
    VEK_MUX_NODE_GENERATOR generator(generation);
    generation.walk_muxes(generator, &generator);
    // The last pass: the edges look up the host's ids from here on.
    generation.primary_ids.compact();
}
