/*
 * Fills a translate database in stages, each of which creates stores that later ones need. The
 * modules and hierarchy come first, then the mux descriptions, the grid size, the GID builder and
 * the partitions, which bring the node map and edge cache with them. Checks at the start of the
 * stages stop a call that comes too early. Sealing sets the flag that printing and splitting ask
 * for. The stores hold pointers to one symbol file, to the hierarchy or to each other, so the
 * order of creation matters.
 */
#include "vek/vek_translate.h"

#include <ostream>

#include <absl/container/flat_hash_set.h>

#include "util/util_error.h"
#include "util/util_indent.h"
#include "vek/vek_gid_splitter.h"

namespace VEK {
namespace {

/// Finds the modules that occur below the top module, visiting the first occurrence of each only.
class OCCURRING_MODULES final : public UTIL::IHIERARCHY::IOCCURENCE {
public:
    // True only for a module not seen before. A later occurrence holds the same modules as the
    // first, so nothing is lost by not going down into it.
    bool occurence(UTIL::MODULE_INDEX module, UTIL::NODE /*first_node*/, UTIL::NODE /*last_node*/) override {
        return m_modules.insert(module).second;
    }

    bool contains(UTIL::MODULE_INDEX module) const { return m_modules.contains(module); }

private:
    absl::flat_hash_set<UTIL::MODULE_INDEX> m_modules;
};

}  // namespace

void TRANSLATE::check_grid_is_set() const {
    TRN_CHECK((m_nx != UTIL::IGID_CONVERTER::INVALID) && (m_ny != UTIL::IGID_CONVERTER::INVALID) &&
              (m_nz != UTIL::IGID_CONVERTER::INVALID));
}

void TRANSLATE::check_is_complete(const char* action) const {
    if (!m_is_complete) TRN_FAIL("Can't %s a translate database that is not complete", action);
}

void TRANSLATE::create_modulesmap() {
    m_modulesmap = util_create_modules_builder();
    m_modulesmap->set_symbol_file(&m_symbol_file);
}

// Reads `m_hierarchy`, which must be set before this runs.
void TRANSLATE::create_block_stores() {
    m_tlblocks = util_create_tlblocks_builder();
    m_tlblocks->set_symbol_file(&m_symbol_file);
    m_tlblocks->set_hierarchy(m_hierarchy);
    m_portmaps = util_create_portmaps_builder();
    m_portmaps->set_symbol_file(&m_symbol_file);
    m_portmaps->set_hierarchy(m_hierarchy);
}

void TRANSLATE::create_mux_descriptions() {
    init_mux_type_symbols(m_hierarchy->get_modules()->get_symbol_table());
    m_mux_descriptions = util_create_mux_descriptions();
    m_mux_descriptions->set_symbol_file(&m_symbol_file);
}

void TRANSLATE::create_gid_builder() {
    m_gid_builder = util_create_gid64_builder();
    m_gid_builder->set_symbol_file(&m_symbol_file);
}

// The node map keeps a plain pointer to the GID builder, which must therefore exist by now. The
// builder is declared above the node map, so it is also destroyed after it.
void TRANSLATE::create_graph_stores() {
    m_nodemap = util_create_nodemap64();
    m_nodemap->set_hierarchy(m_hierarchy);
    m_nodemap->set_gid_builder(m_gid_builder.get());
    m_edgemap = util_create_edgecache_builder();
    m_edgemap->set_hierarchy(m_hierarchy);
}

void TRANSLATE::init_mux_type_symbols(const UTIL::SYMBOL_TABLE* st) {
    TRN_CHECK_NOT_NULL(st);
    m_mux_type_symbols.resize(PB::MUX_DESCRIPTION::MUXTYPE_ARRAYSIZE);
    // Starts after UNKNOWN, so no symbol is entered for that type.
    for (int type = PB::MUX_DESCRIPTION::UNKNOWN + 1; type <= PB::MUX_DESCRIPTION::MUXTYPE_MAX; ++type) {
        m_mux_type_symbols[type] = st->lookup(PB::MUX_DESCRIPTION::MUXTYPE_Name(type));
        // If two types gave the same symbol, the lower value would stay.
        m_mux_type_values.try_emplace(m_mux_type_symbols[type], type);
    }
}

void TRANSLATE::set_modules(const UTIL::IHIERARCHY::IMODULES* modules, const UTIL::IHIERARCHY* hierarchy,
                            H2V_IGRAPH::IHPATH* hpath_a, H2V_IGRAPH::IHPATH* hpath_b) {
    // Both must still be null, so a second call fails before it replaces anything that stores
    // already point to.
    TRN_CHECK_NULL(m_modules);
    TRN_CHECK_NULL(m_modulesmap);
    m_modules = modules;
    m_hierarchy = hierarchy;
    m_hpath_a = hpath_a;
    m_hpath_b = hpath_b;
    for (H2V_IGRAPH::IHPATH* path : {hpath_a, hpath_b}) {
        if (path != nullptr) path->set_hierarchy(hierarchy);
    }
    // The stores come after the assignments above, because create_block_stores hands `m_hierarchy`
    // on.
    create_modulesmap();
    m_modulesmap->set_modules(modules);
    m_aliases = util_create_aliases_builder();
    m_aliases->set_hierarchy(hierarchy);
    create_block_stores();
}

void TRANSLATE::set_mux_descriptions(UTIL::MUX_DESCRIPTION_MAP descriptions) {
    TRN_CHECK_NULL(m_mux_descriptions);
    // The mux type symbols are looked up in the symbol table reached through the hierarchy, so
    // set_modules has to come first.
    TRN_CHECK_NOT_NULL(m_hierarchy);
    create_mux_descriptions();
    m_symbol_file.set_internal_const(m_hierarchy->get_modules()->get_symbol_table());
    m_mux_descriptions->set_by_index(std::move(descriptions));
}

void TRANSLATE::set_grid_size(uint32_t nx, uint32_t ny, uint32_t nz) {
    // All three must still be unset, since the GID builder and the node map each take a copy of
    // the size later and would not follow a change.
    TRN_CHECK((m_nx == UTIL::IGID_CONVERTER::INVALID) && (m_ny == UTIL::IGID_CONVERTER::INVALID) &&
              (m_nz == UTIL::IGID_CONVERTER::INVALID));
    m_nx = nx;
    m_ny = ny;
    m_nz = nz;
}

void TRANSLATE::create_gid_converter(const UTIL::GLOBAL_GID_TYPES& types) {
    // The builder gets its dimensions here, so the grid size has to be known.
    check_grid_is_set();
    TRN_CHECK_NULL(m_gid_builder);
    create_gid_builder();
    m_gid_builder->set_dimensions(m_nx, m_ny, m_nz);
    m_gid_builder->add_global_gid_types(types);
}

void TRANSLATE::set_partitions(const std::vector<UTIL::SYM>& module_names) {
    TRN_CHECK_NOT_NULL(m_modules);
    check_grid_is_set();
    TRN_CHECK_NOT_NULL(m_gid_builder);
    // A module that never occurs has no partition; one that does not exist is left for the partitions to refuse.
    OCCURRING_MODULES occurring;
    m_hierarchy->traverse(&occurring);
    std::vector<UTIL::MODULE_INDEX> module_indexes;
    for (const UTIL::SYM name : module_names) {
        const UTIL::MODULE_INDEX module = m_hierarchy->get_module_index(name);
        // An index at or past the module count stands for a module that does not exist. If A
        // occurs, B never does and X is unknown in this way, the indexes of A and X are passed on
        // and B is left out.
        const bool exists = module < static_cast<UTIL::MODULE_INDEX>(m_modules->get_n_modules());
        if (!exists || occurring.contains(module)) module_indexes.push_back(module);
    }
    std::unique_ptr<UTIL::IHIERARCHY::IPARTITIONS> partitions(m_hierarchy->create_partitions());
    TRN_CHECK_TEXT(partitions->set(module_indexes), "partitions->set_modules(module_indexes)");
    // Stored only once `set` has succeeded, so a failure leaves the member as it was.
    m_partitions = std::move(partitions);
    // Wires the node map to the GID builder, hence the check for it above.
    create_graph_stores();
    m_nodemap->set_dimensions(m_nx, m_ny, m_nz);
}

void TRANSLATE::set_partitions_by_name(const std::vector<std::string>& module_names) {
    // Needed here as well as in set_partitions, because the loop already uses the modules' symbol
    // table.
    TRN_CHECK_NOT_NULL(m_modules);
    std::vector<UTIL::SYM> symbols;
    for (const std::string& name : module_names) symbols.push_back(m_modules->get_symbol_table()->lookup(name));
    set_partitions(symbols);
}

bool TRANSLATE::add_module_edges(UTIL::MODULE_INDEX module, const UTIL::IEDGECACHE::IFEDGES& edges) {
    // The edge cache exists only once set_partitions has run.
    TRN_CHECK_NOT_NULL(m_edgemap);
    return m_edgemap->add_module(module, edges);
}

void TRANSLATE::seal_nodemap() {
    TRN_CHECK_NOT_NULL(m_mux_descriptions);
    TRN_CHECK_NOT_NULL(m_nodemap);
    TRN_CHECK_NOT_NULL(m_aliases);
    // Aliases go in before the seal, and the flag is set last, so a failure in either step leaves
    // the database incomplete.
    m_nodemap->apply_aliases(*m_aliases);
    m_nodemap->seal();
    m_is_complete = true;
}

const UTIL::IHIERARCHY::IPARTITIONS* TRANSLATE::get_partitions() const {
    // Fails where the builder getters would return null.
    TRN_CHECK_NOT_NULL(m_partitions);
    return m_partitions.get();
}

const std::vector<UTIL::NODE>& TRANSLATE::get_aliases() const {
    // Static, so that the returned reference outlives the call.
    static const std::vector<UTIL::NODE> s_none;
    return s_none;
}

ITRANSLATE::IGID_SPLITTER* TRANSLATE::create_gid_splitter() const {
    check_is_complete("split the edges of");
    // The caller owns the splitter, which is given a pointer to this database.
    return vek_create_gid_splitter(this).release();
}

void TRANSLATE::print(std::ostream& out) const {
    // Comes before the stores are dereferenced, as they are null until their stage has run.
    check_is_complete("print");
    const bool is_statistics = util_get_print_mode(out) == UTIL::PRINT_STATISTICS;
    const UTIL::LINE_BLOCK block(out, is_statistics ? "TRANSLATE_STATISTICS " : "TRANSLATE ");
    out << "m_mux_descriptions = " << *m_mux_descriptions << '\n';
    out << "m_tlblocks = " << *m_tlblocks << '\n';
    out << "m_portmaps = " << *m_portmaps << '\n';
    out << "m_edgemap = " << *m_edgemap << '\n';
    out << "m_nodemap = " << *m_nodemap << '\n';
}

std::ostream& operator<<(std::ostream& out, const ITRANSLATE& translate) {
    // Throws std::bad_cast for any other implementation of the interface.
    dynamic_cast<const TRANSLATE&>(translate).print(out);
    return out;
}

}  // namespace VEK

// The caller owns the result, which is empty until it is built or read.
VEK::ITRANSLATE* vek_create_translate() {
    return new VEK::TRANSLATE();
}
