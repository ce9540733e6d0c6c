#include "vek/vek_node_remap.h"

#include <iostream>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "h2v/h2v_fan_trace.h"
#include "h2v/h2v_ranges.h"
#include "h2v/h2v_zord.h"
#include "util/util_aliases.h"
#include "util/util_hierarchy_path.h"
#include "vek/vek_trace_memo.h"
#include "vek/vek_translate_builder.h"
#include "vek/vek_visitor_base.h"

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

class VEK_MUX_TO_NODE_CACHE final : public VEK_VISITOR_BASE {
public:
    explicit VEK_MUX_TO_NODE_CACHE(VEK_GENERATION& generation)
        : m_zord(generation.rtl_zord),
          m_nodes(generation.rtl_nodes),
          m_aliases(*generation.translate->get_aliases_builder()),
          m_reach(generation.build.rtl_graph, generation.rtl_zord),
          m_outputs(generation.build.rtl_graph),
          m_tracer(trn_create_rtl_tracer_simple(generation.build.rtl_annss)),
          m_traced(generation.build) {}

    void leave_instance(H2V_IINSTANCE* instance) override {
        const std::vector<OUTPUT>& outputs = outputs_of(own(instance));
        if (outputs.empty()) return;
        const H2V_INSTANCE_SPAN path = traversal("TRN_MCFS_GENERATOR").get_hier_blks();
        for (const OUTPUT& output : outputs) {
            const UTIL::NODE node = m_nodes.node_of(path, output.port);
            if (output.is_element) {
                record_alias(node, node);
                continue;
            }
            for (const UTIL::NODE load : find_loads(path, output.port)) record_alias(load, node);
        }
    }

private:
    /// A primary output of a mux that is a routing element itself, or may drive one.
    struct OUTPUT {
        H2V_PORT* port;
        bool is_element;
    };

    /// What is to be done at each occurrence of the instance, which is the same in all.
    const std::vector<OUTPUT>& outputs_of(const H2V_INSTANCE* instance) {
        const auto [known, is_new] = m_outputs_of.try_emplace(instance);
        if (!is_new) return known->second;
        const auto is_output = [&](const H2V_PORT& port) { return is_primary_output(m_zord, &port); };
        for (H2V_PORT* output : m_outputs.of(instance->get_module(), is_output)) {
            if (m_zord.get(output).has_re_name()) {
                known->second.push_back({output, true});
                continue;
            }
            const H2V_PORT_REF* pin = instance->find_portref(output->get_index());
            if (pin != nullptr && m_reach.may_reach_an_element(pin)) known->second.push_back({output, false});
        }
        return known->second;
    }

    /// The routing elements that the output drives, as a trace finds them and in its order. A trace that stays inside
    /// the module around the last few instances of the mux finds the same elements, counted from the node of that
    /// occurrence, in every other occurrence of the module.
    const std::vector<UTIL::NODE>& find_loads(H2V_INSTANCE_SPAN path, H2V_PORT* output) {
        m_loads.clear();
        if (const auto found = m_traced.find(path, output)) {
            const UTIL::NODE base = m_nodes.locate(path.first(path.size() - found->chain_length)).node;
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
            const UTIL::NODE base = m_nodes.locate(path.first(depth)).node;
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
        for (const UTIL::NODE node : nodes)
            std::cout << node << ':' << UTIL::path_to(m_nodes.get_hierarchy(), node) << ' ';
        std::cout << std::endl;
        TRN_FAIL("false");
    }

    H2V_ZORD_VIEW& m_zord;
    VEK_NODE_LOCATOR& m_nodes;
    UTIL::IALIASES_BUILDER& m_aliases;
    ELEMENT_REACH m_reach;
    VEK_PORT_SELECTION m_outputs;
    std::unique_ptr<TRN_RTL_TRACER_SIMPLE> m_tracer;
    absl::flat_hash_map<const H2V_INSTANCE*, std::vector<OUTPUT>> m_outputs_of;
    std::vector<UTIL::NODE> m_loads;
    VEK_TRACE_MEMO<std::vector<UTIL::NODE>> m_traced;
};

}  // namespace

void vek_remap_nodes(VEK_GENERATION& generation) {
    VEK_MUX_TO_NODE_CACHE visitor(generation);
    generation.walk_muxes(visitor);
}
