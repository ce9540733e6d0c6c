/*
 * Builds a port map for each specification with two nested traversals. An outer walk goes through
 * the listed parent modules, and at each instance of a listed child module an inner trace runs
 * from each of that child's listed ports. The visitor takes the callbacks of both: the walk calls
 * `leave_instance`, which starts the traces, and a trace reports ports to `visit`, which gathers
 * them in `m_hits` for `record_hits` to store. The walk's current root links the two, since it
 * decides which ports count and which element of the map receives them.
 */
#include "vek/vek_portmap_visitor.h"

#include <algorithm>

#include <absl/container/flat_hash_map.h>

#include "h2v/h2v_graph_trace.h"
#include "vek/vek_visitor_base.h"

namespace VEK {
namespace {

// Shared by the visitors of all specifications. `path` is scratch space that `record_hits`
// overwrites for each entry.
struct PORTMAP_CONTEXT {
    H2V_IGRAPH* graph;
    H2V_IANNSS* annotations;
    H2V_IGRAPH::IHPATH* path;
    const UTIL::IHIERARCHY* hierarchy;
};

/// Makes the port map of one specification, whose two lists it borrows.
class PORTMAP_VISITOR final : public VEK_VISITOR_BASE, public RTL::ITRACE2::IVISITOR {
public:
    PORTMAP_VISITOR(const PORTMAP_CONTEXT& context, const PB::PORTMAPS_SPECIFICATIONS_PARENTS& parents,
                    const PB::PORTMAPS_SPECIFICATIONS_CHILDREN& children);

    void fill(PB::PORTMAPS_PORTMAP* portmap);

    void leave_instance(H2V_IINSTANCE* instance) override;
    bool visit(H2V_IPORT* port) override;

private:
    void record_hits(const H2V_IPORT* child_port);

    PORTMAP_CONTEXT m_context;
    std::unique_ptr<TRN_ITRAVERSE> m_walk;
    std::unique_ptr<RTL::ITRACE2> m_tracer;
    std::vector<UTIL::MODULE_INDEX> m_parents;
    // By module index, pointing into the borrowed list of children.
    absl::flat_hash_map<UTIL::MODULE_INDEX, const PB::PORTMAPS_SPECIFICATIONS_CHILDREN_MPORTS*> m_children;

    PB::PORTMAPS_PORTMAP* m_portmap = nullptr;
    const H2V_IMODULE* m_root = nullptr;
    // Null until the first hit under the current root.
    PB::PORTMAPS_PORTMAP_MODULE_TO_SUBNODE_TO_PORTS* m_element = nullptr;
    // The root's ports that the current trace has reached, by index; emptied before each trace.
    std::vector<UTIL::PORT_INDEX> m_hits;
};

PORTMAP_VISITOR::PORTMAP_VISITOR(const PORTMAP_CONTEXT& context, const PB::PORTMAPS_SPECIFICATIONS_PARENTS& parents,
                                 const PB::PORTMAPS_SPECIFICATIONS_CHILDREN& children)
    : m_context(context),
      m_walk(trn_create_traverse_mux(this, context.annotations, nullptr)),
      m_tracer(rtl_create_trace2(context.annotations)),
      m_parents(parents.parent_module_indexes().begin(), parents.parent_module_indexes().end()) {
    m_tracer->set_visitor(this);
    for (const PB::PORTMAPS_SPECIFICATIONS_CHILDREN_MPORTS& child : children.mports()) {
        // If a module is listed twice, its first entry counts, because `try_emplace` keeps what is
        // there.
        m_children.try_emplace(child.module_index(), &child);
    }
}

void PORTMAP_VISITOR::fill(PB::PORTMAPS_PORTMAP* portmap) {
    // Must be set before the walk starts, as `record_hits` adds to it during the walk.
    m_portmap = portmap;
    m_walk->traverse_modules(m_context.graph, m_parents);
}

void PORTMAP_VISITOR::leave_instance(H2V_IINSTANCE* instance) {
    // Forgetting the element makes the next hit open a new one for the new root. The old one stays
    // in the map, and a root without hits gets none.
    if (m_root != m_walk->get_root()) {
        m_root = m_walk->get_root();
        m_element = nullptr;
    }
    const H2V_IMODULE* master = instance->get_module();
    const auto child = m_children.find(master->get_index());
    if (child == m_children.end()) return;

    m_tracer->set_instances(m_walk->get_hier_blks());
    for (const int port_index : child->second->port_index()) {
        H2V_IPORT* port = master->get_port(port_index);
        m_hits.clear();
        m_tracer->trace(RTL::ITRACE2::UP, port->is_input() ? RTL::ITRACE2::INPUT : RTL::ITRACE2::OUTPUT, port);
        if (!m_hits.empty()) record_hits(port);
    }
}

bool PORTMAP_VISITOR::visit(H2V_IPORT* port) {
    // Ports of modules between the child and the root are not hits.
    if (port->get_parent() != m_root) return false;
    m_hits.push_back(port->get_index());
    return true;
}

void PORTMAP_VISITOR::record_hits(const H2V_IPORT* child_port) {
    m_context.path->set_instances_and_port(&m_walk->get_hier_blks(), child_port, m_root);
    const UTIL::NODE subnode = m_context.hierarchy->get_node(*m_context.path);
    TRN_CHECK(subnode != UTIL::IHIERARCHY::INVALID_NODE);

    if (m_element == nullptr) {
        m_element = m_portmap->add_module_to_subnode_to_ports();
        m_element->set_parent_module_index(static_cast<int32_t>(m_root->get_index()));
    }
    PB::PORTMAPS_PORTMAP_SUBNODE_TO_PORTS* entry = m_element->add_subnode_to_ports();
    entry->set_child_subnode(static_cast<int64_t>(subnode));
    // Makes the stored order independent of the trace's, but keeps duplicates: hits 7, 2, 7 are
    // stored as 2, 7, 7.
    std::sort(m_hits.begin(), m_hits.end());
    entry->mutable_parent_ports()->mutable_ports()->Add(m_hits.begin(), m_hits.end());
}

}  // namespace
}  // namespace VEK

void vek_build_portmaps(H2V_IGRAPH* graph, H2V_IANNSS* annotations, H2V_IGRAPH::IHPATH* path,
                        UTIL::IPORTMAPS_BUILDER* portmaps) {
    const VEK::PORTMAP_CONTEXT context{graph, annotations, path, portmaps->get_hierarchy()};
    const PB::PORTMAPS_SPECIFICATIONS& specifications = portmaps->get_specifications();
    std::vector<PB::PORTMAPS_PORTMAP> maps;
    for (const PB::PORTMAPS_SPECIFICATIONS_SPECIFICATION& specification : specifications.specs()) {
        VEK::PORTMAP_VISITOR visitor(context, specifications.parents().at(specification.parents_index()),
                                     specifications.children().at(specification.children_index()));
        // A specification without hits still gets an empty map, so maps and specifications
        // correspond by position. The next `emplace_back` may move the maps, but the visitor that
        // holds this pointer is gone by then.
        visitor.fill(&maps.emplace_back());
    }
    portmaps->add_portmaps(std::move(maps));
}
