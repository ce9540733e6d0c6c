/*
 * Copies a graph by replaying it into the builder that also reads graphs. It goes over the modules
 * twice, first for the definitions with their ports, then for the bodies with nets and instances.
 * An instance names its master by index, and the master may come later in the order, so all
 * definitions must be in place first.
 */
#include "h2v/h2v_graph_copy.h"

#include <vector>

#include "h2v/h2v_element.h"
#include "h2v/h2v_graph.h"
#include "h2v/h2v_graph_read.h"
#include "h2v/h2v_graph_write.h"
#include "h2v/h2v_ranges.h"

namespace {

// The host's graph keeps its source locations against a file table that does not come along.
void copy_body(const H2V_IMODULE& module, H2V_RTL_ISERIALIZER& out) {
    out.add_module_body(module.get_index());
    h2v_write_nets(module, H2V_FILELINES::LEFT_OUT, out);
    h2v_write_instances(module, H2V_FILELINES::LEFT_OUT, out);
    // The edge list is opened and left empty.
    out.module_edges_begin();
    out.module_body_end();
}

}  // namespace

std::unique_ptr<H2V_IGRAPH> h2v_copy_graph(const H2V_IGRAPH& source) {
    // The copy takes the constructor's default name, not that of the source.
    auto copy = std::make_unique<H2V_GRAPH>(source.get_symbol_table());
    const std::unique_ptr<H2V_IGRAPH_READ> builder = h2v_create_graph_read();
    builder->set_graph(copy.get());
    const int n_modules = static_cast<int>(source.get_num_modules());
    builder->begin_serialize();
    builder->module_defs_begin(n_modules);
    for (const H2V_IMODULE* module : modules(&source)) {
        h2v_write_def(*module, false, H2V_FILELINES::LEFT_OUT, *builder);
    }
    builder->module_defs_end();
    builder->module_bodies_begin(n_modules);
    for (const H2V_IMODULE* module : modules(&source)) copy_body(*module, *builder);
    builder->module_bodies_end();
    builder->add_filename_table({});
    builder->end_serialize();
    copy->get_symbol_table()->init_name_fast();
    return copy;
}
