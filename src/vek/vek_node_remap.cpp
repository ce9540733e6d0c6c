#include "vek/vek_node_remap.h"

#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include <trnvek/zord_instance_tree.h>

#include "h2v/h2v_fan_trace.h"
#include "h2v/h2v_ranges.h"
#include "h2v/h2v_zord.h"
#include "util/util_aliases.h"
#include "util/util_hierarchy_path.h"
#include "vek/vek_trace_memo.h"
#include "vek/vek_translate_builder.h"

namespace {

/// Knows which pins cannot reach a routing element in any occurrence. That is true of most muxes, which drive only
/// other muxes, and it saves tracing their loads.
class ELEMENT_REACH {
public:
    ELEMENT_REACH(const H2V_IGRAPH* graph, H2V_ZORD_VIEW& zord) {
        size_t n_ports = 0;
        for (const H2V_IMODULE* module : modules(graph)) n_ports += module->get_num_ports();
        m_reaches.resize(2 * n_ports);

        // From each crossing to those from which a signal can come to it, whichever occurrence it is in.
        std::vector<std::vector<CROSSING>> sources(m_reaches.size());
        const auto add_loads = [&](CROSSING source, const H2V_FAN& loads) {
            for (const H2V_FAN_END& load : loads.ends()) {
                std::vector<CROSSING>& known = sources[crossing_at(load)];
                if (known.empty() || known.back() != source) known.push_back(source);
            }
        };
        std::vector<CROSSING> reaching;
        for (H2V_IMODULE* module : modules(graph)) {
            for (const H2V_PORT& port : own(module)->get_ports()) {
                add_loads(inwards(&port), port.fan(FAN_OUT));
                if (zord.get(&port).has_re_name()) reaching.insert(reaching.end(), {inwards(&port), outwards(&port)});
            }
            for (const H2V_INSTANCE& instance : own(module)->get_instances()) {
                for (const H2V_PORT_REF& pin : instance.get_portrefs())
                    add_loads(outwards(pin.get_port()), pin.fan(FAN_OUT));
            }
        }

        while (!reaching.empty()) {
            const CROSSING crossing = reaching.back();
            reaching.pop_back();
            if (m_reaches[crossing]) continue;
            m_reaches[crossing] = true;
            reaching.insert(reaching.end(), sources[crossing].begin(), sources[crossing].end());
        }
    }

    bool may_reach_an_element(const H2V_PORT_REF* pin) const {
        const absl::Span<const H2V_FAN_END> loads = pin->fan(FAN_OUT).ends();
        return std::any_of(loads.begin(), loads.end(),
                           [&](const H2V_FAN_END& load) { return m_reaches[crossing_at(load)]; });
    }

private:
    /// A port of a module, passed in one of the two directions.
    using CROSSING = uint32_t;

    static CROSSING inwards(const H2V_PORT* port) { return 2 * port->get_id().get_index(); }
    static CROSSING outwards(const H2V_PORT* port) { return inwards(port) + 1; }
    static CROSSING crossing_at(const H2V_FAN_END& end) {
        return end.instance != nullptr ? inwards(end.port) : outwards(end.port);
    }

    std::vector<bool> m_reaches;
};

/// Walks the occurrences of the last-stage muxes outside spare rows, as the mux walk does, and tells the database about
/// the outputs of each. It enters only the instances below which some mux has an output to tell about, which most
/// instances lack, and carries the node of each occurrence down instead of looking it up.
class VEK_NODE_REMAP {
public:
    explicit VEK_NODE_REMAP(VEK_GENERATION& generation)
        : m_graph(generation.build.rtl_graph),
          m_zord(generation.rtl_zord),
          m_tree(*generation.build.instance_tree),
          m_hierarchy(m_tree.get_hierarchy()),
          m_nodes(generation.rtl_nodes),
          m_aliases(*generation.translate->get_aliases_builder()),
          m_reach(generation.build.rtl_graph, generation.rtl_zord),
          m_outputs(generation.build.rtl_graph),
          m_steps(static_cast<size_t>(generation.build.rtl_graph->get_num_modules())),
          m_tracer(trn_create_rtl_tracer_simple(generation.build.rtl_annss)),
          m_traced(generation.build) {}

    void run() {
        H2V_IMODULE* top = m_graph->get_top_module();
        m_occurrences.assign(1, UTIL::TOP_NODE);
        walk(top, top->get_index());
    }

private:
    /// A primary output of a mux that is a routing element itself, or may drive one.
    struct OUTPUT {
        H2V_PORT* port;
        bool is_element;
    };

    /// An instance that the walk enters: a mux with outputs, or an instance below which such a mux lies.
    struct STEP {
        H2V_IINSTANCE* instance;
        UTIL::INSTANCE_INDEX index;
        /// Left out where it lies in a spare row.
        bool is_top_level_block;
        bool is_mux;
        std::vector<OUTPUT> outputs;
    };

    void walk(H2V_IMODULE* module, UTIL::MODULE_INDEX module_index) {
        for (const STEP& step : steps_of(module)) {
            UTIL::MODULE_INDEX child_module = UTIL::MODULE_INDEX_INVALID;
            const UTIL::NODE child =
                m_hierarchy.get_instance_node(&child_module, module_index, m_occurrences.back(), step.index);
            if (step.is_top_level_block && is_spare(child)) continue;
            h2v_push_instance(m_path, step.instance);
            m_occurrences.push_back(child);
            if (step.is_mux) {
                remap(step.outputs, child_module, child);
            } else {
                walk(step.instance->get_module(), child_module);
            }
            m_occurrences.pop_back();
            m_path.pop_back();
        }
    }

    bool is_spare(UTIL::NODE node) const {
        const PB::ZORD_FLAT_INSTANCE* placement = m_tree.get_instance(node);
        return placement != nullptr && placement->is_spare_row();
    }

    void remap(const std::vector<OUTPUT>& outputs, UTIL::MODULE_INDEX mux, UTIL::NODE mux_node) {
        for (const OUTPUT& output : outputs) {
            const UTIL::NODE node = m_hierarchy.get_port_node(mux, mux_node, output.port->get_index());
            if (output.is_element) {
                record_alias(node, node);
                continue;
            }
            for (const UTIL::NODE load : find_loads(output.port)) record_alias(load, node);
        }
    }

    /// The same in every occurrence of the module. Empty for a module below which no mux has an output to tell about.
    const std::vector<STEP>& steps_of(H2V_IMODULE* module) {
        std::optional<std::vector<STEP>>& known = m_steps[own(module)->get_index()];
        if (known) return *known;
        std::vector<STEP> steps;
        for (H2V_IINSTANCE* instance : instances(module)) {
            H2V_IMODULE* master = instance->get_module();
            const PB::ZORD_MODULE& record = m_zord.get(master);
            const auto index = static_cast<UTIL::INSTANCE_INDEX>(instance->get_index());
            if (!is_prim_mux(record)) {
                // Should a module hold itself, the chain grows until it is too deep.
                h2v_push_instance(m_chain, instance);
                const bool leads_to_muxes = !steps_of(master).empty();
                m_chain.pop_back();
                if (leads_to_muxes) steps.push_back({instance, index, is_top_level_ip(record), false, {}});
            } else if (is_last_stage_mux(m_zord, instance, record)) {
                std::vector<OUTPUT> outputs = outputs_of(own(instance));
                if (!outputs.empty()) steps.push_back({instance, index, false, true, std::move(outputs)});
            }
        }
        return known.emplace(std::move(steps));
    }

    /// The outputs of the mux that is the instance's master, which are the same in all its occurrences.
    std::vector<OUTPUT> outputs_of(const H2V_INSTANCE* instance) {
        std::vector<OUTPUT> outputs;
        const auto is_output = [&](const H2V_PORT& port) { return is_primary_output(m_zord, &port); };
        for (H2V_PORT* output : m_outputs.of(instance->get_module(), is_output)) {
            if (m_zord.get(output).has_re_name()) {
                outputs.push_back({output, true});
                continue;
            }
            const H2V_PORT_REF* pin = instance->find_portref(output->get_index());
            if (pin != nullptr && m_reach.may_reach_an_element(pin)) outputs.push_back({output, false});
        }
        return outputs;
    }

    /// The routing elements that the output of the current mux drives, as a trace finds them and in its order. A trace
    /// that stays inside the module around the last few instances of the mux finds the same elements, counted from the
    /// node of that occurrence, in every other occurrence of the module.
    const std::vector<UTIL::NODE>& find_loads(H2V_PORT* output) {
        const H2V_INSTANCE_SPAN path = m_path;
        m_loads.clear();
        if (const auto found = m_traced.find(path, output)) {
            const UTIL::NODE base = m_occurrences[path.size() - found->chain_length];
            for (const UTIL::NODE offset : *found->result) m_loads.push_back(base + offset);
            return m_loads;
        }

        m_tracer->restart(path);
        m_tracer->trace_up_output(output);
        for (const TRN_TRACE_RES& hit : m_tracer->get_res()) {
            m_loads.push_back(m_nodes.node_of(hit.m_instances, hit.m_port));
        }
        const size_t depth = m_tracer->get_enclosing_depth();
        if (depth > 0) {
            const UTIL::NODE base = m_occurrences[depth];
            std::vector<UTIL::NODE> offsets;
            for (const UTIL::NODE load : m_loads) offsets.push_back(load - base);
            m_traced.add(path, output, depth, std::move(offsets));
        }
        return m_loads;
    }

    void record_alias(UTIL::NODE old_node, UTIL::NODE new_node) {
        const auto print_nodes = [&] { std::cout << "old_node = " << old_node << " new_node = " << new_node << '\n'; };
        if (!m_aliases.add_driver(new_node, nullptr)) {
            print_nodes();
            fail("add_driver", {new_node});
        }
        if (old_node == new_node) return;
        if (!m_aliases.add_alias(old_node, nullptr)) {
            print_nodes();
            fail("add_alias", {old_node});
        }
        if (!m_aliases.add_alias_to_driver(old_node, new_node)) fail("add_alias_to_driver", {old_node, new_node});
    }

    [[noreturn]] void fail(const char* operation, std::initializer_list<UTIL::NODE> nodes) const {
        std::cout << "m_aliases = " << m_aliases << "\nFAIL: " << operation << '\n';
        for (const UTIL::NODE node : nodes) std::cout << node << ':' << UTIL::path_to(m_hierarchy, node) << ' ';
        std::cout << std::endl;
        TRN_FAIL("false");
    }

    const H2V_IGRAPH* m_graph;
    H2V_ZORD_VIEW& m_zord;
    const ZORD::IINSTANCE_TREE& m_tree;
    const UTIL::IHIERARCHY& m_hierarchy;
    VEK_NODE_LOCATOR& m_nodes;
    UTIL::IALIASES_BUILDER& m_aliases;
    ELEMENT_REACH m_reach;
    VEK_PORT_SELECTION m_outputs;
    // By module index.
    std::vector<std::optional<std::vector<STEP>>> m_steps;
    // The instances by which `steps_of` went down.
    H2V_INSTANCES m_chain;
    std::unique_ptr<TRN_RTL_TRACER_SIMPLE> m_tracer;
    // From the top module down to the current occurrence: the instances, and the node of each occurrence.
    H2V_INSTANCES m_path;
    std::vector<UTIL::NODE> m_occurrences;
    std::vector<UTIL::NODE> m_loads;
    VEK_TRACE_MEMO<std::vector<UTIL::NODE>> m_traced;
};

}  // namespace

void vek_remap_nodes(VEK_GENERATION& generation) {
    VEK_NODE_REMAP(generation).run();
}
