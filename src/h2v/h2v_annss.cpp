/*
 * Keeps annotation records for the elements of one graph, and moves the ZORD ones to and from a
 * form that goes by names. The constructor sizes the store by counting the graph, and the same
 * count later tells whether the graph has outgrown it. Reading finds each module by its name and
 * rewrites the symbols of its record for the graph's own table. A failed read leaves its message
 * in m_error.
 */
#include "h2v/h2v_annss.h"

#include "h2v/h2v_ranges.h"
#include "util/util_error.h"
#include "util/util_symbol.h"

namespace {

// Counts go over module definitions, not occurrences: a module with 4 ports adds 4 to n_ports,
// whether it is instanced once or ten times.
PB::ANNSS_BOUNDS bounds_of(const H2V_IGRAPH* graph) {
    uint32_t n_instances = 0, n_ports = 0, n_nets = 0;
    for (const H2V_IMODULE* module : modules(graph)) {
        n_instances += module->get_num_instances();
        n_ports += module->get_num_ports();
        n_nets += module->get_num_nets();
    }
    PB::ANNSS_BOUNDS bounds;
    bounds.set_n_modules(static_cast<int32_t>(graph->get_num_modules()));
    bounds.set_n_instances(static_cast<int32_t>(n_instances));
    bounds.set_n_ports(static_cast<int32_t>(n_ports));
    bounds.set_n_nets(static_cast<int32_t>(n_nets));
    return bounds;
}

}  // namespace

H2V_ANNSS::H2V_ANNSS(H2V_IGRAPH* graph) : m_graph(graph), m_annss(ann_create_annss(bounds_of(graph))) {
    get_symbol_file().set_internal(get_symbol_table());
}

// The elements are counted afresh, so growth since construction shows up here: 10 module records
// for 8 modules pass, 7 fail. Nets take no part.
bool H2V_ANNSS::covers_graph() const {
    const PB::ANNSS_BOUNDS records = m_annss->get_bounds();
    const PB::ANNSS_BOUNDS elements = get_graph_bounds();
    return records.n_modules() >= elements.n_modules() && records.n_instances() >= elements.n_instances() &&
           records.n_ports() >= elements.n_ports();
}

PB::ANNSS_BOUNDS H2V_ANNSS::get_graph_bounds() const {
    return bounds_of(m_graph);
}

bool H2V_ANNSS::write_named(PB::NAMED_ANNSS& named) {
    H2V_ZORD_VIEW& zord = get_zord();
    PB::NAMED_ANNS& named_zord = *named.add_annotations();
    named_zord.set_type(PB::ANNS::ZORD);
    for (const H2V_IMODULE* module : modules(m_graph)) {
        // MutableExtension marks the field as set, so even an empty record passes the HasExtension
        // test on reading.
        PB::NAMED_MODULE& named_module = *named_zord.add_modules();
        named_module.set_name(module->get_name().str());
        *named_module.MutableExtension(PB::ZORD_NMODULE::module) = zord.get(module);
        for (const H2V_IINSTANCE* instance : instances(module)) {
            PB::NAMED_INSTANCE& named_instance = *named_module.add_instances();
            named_instance.set_name(instance->get_name().str());
            named_instance.set_module(instance->get_module()->get_name().str());
            *named_instance.MutableExtension(PB::ZORD_NINSTANCE::instance) = zord.get(instance);
        }
    }
    return true;
}

// Stops at the first module that fails; those before it keep the records they were just given.
bool H2V_ANNSS::read_named(const PB::NAMED_ANNSS& named) {
    for (const PB::NAMED_ANNS& entry : named.annotations()) {
        if (entry.type() != PB::ANNS::ZORD) continue;
        H2V_ZORD_VIEW& zord = get_zord();
        for (const PB::NAMED_MODULE& module : entry.modules()) {
            if (!read_named_module(module, zord)) return set_error("Unknown module: " + module.name());
        }
    }
    return true;
}

bool H2V_ANNSS::read_named_module(const PB::NAMED_MODULE& named, H2V_ZORD_VIEW& zord) {
    UTIL::SYMBOL_TABLE* table = get_symbol_table();
    const UTIL::SYM name = table->lookup(named.name());
    if (name.is_unknown()) return false;
    if (!named.HasExtension(PB::ZORD_NMODULE::module)) return true;
    const H2V_IMODULE* module = m_graph->lookup_module(name);
    if (module == nullptr) return false;

    // The record's symbols belong to the table of the graph that it came from, which must still exist.
    PB::ZORD_MODULE record = named.GetExtension(PB::ZORD_NMODULE::module);
    // A symbol's value tells its table, that table gives the text, and adding the text to the
    // graph's table gives the new value. This works on a copy, so the input message is unchanged.
    UTIL::convert_symbols(&record, [&](uint32_t value) {
        const UTIL::SYM symbol(value);
        const UTIL::SYMBOL_TABLE* source = util_get_symbol_tables().find_table(symbol.get_table_id());
        TRN_CHECK_TEXT(source != nullptr, "table != NULL");
        return table->add(source->get_name(symbol)).get_value();
    });
    zord.get(module) = std::move(record);
    return true;
}

bool H2V_ANNSS::set_error(std::string message) {
    m_error = {false, std::move(message)};
    return false;
}
