/*
 * Writes a translate database to one stream and reads it back, going through the same table of
 * sections both ways. Converting symbols while writing adds to the symbol file, so the sections
 * that hold them wait in memory until that file is out. Reading makes each store shortly before it
 * is needed, and later sections build on earlier ones, as the partitions do on the hierarchy. A
 * failed section makes write return false, but makes read raise an error that names it.
 */
#include <sstream>
#include <stdexcept>

#include "util/util_error.h"
#include "util/util_hierarchy.h"
#include "util/util_hierarchy_serializable.h"
#include "util/util_symbol.h"
#include "vek/vek_translate.h"

/// How a translate database is stored: as one stream of sections, in the order of `SECTIONS`.

namespace VEK {
namespace {

struct SECTION_INFO {
    TRANSLATE::SECTION section;
    /// As the failure of its read names it.
    const char* name;
};

/// The one place that orders the sections. Those that hold symbols must come before those that do not, because the
/// symbol file is written first but is complete only once they have all been converted.
constexpr SECTION_INFO SECTIONS[] = {
    {TRANSLATE::SECTION::SYMBOL_FILE, "symbol file"},
    {TRANSLATE::SECTION::MODULES, "modulesmap"},
    {TRANSLATE::SECTION::MUX_DESCRIPTIONS, "mux descriptions"},
    {TRANSLATE::SECTION::TL_BLOCKS, "tlblocks"},
    {TRANSLATE::SECTION::PORT_MAPS, "portmaps"},
    {TRANSLATE::SECTION::PARTITIONS, "partitions"},
    {TRANSLATE::SECTION::GID_MAP, "gidmap"},
    {TRANSLATE::SECTION::NODE_MAP, "nodemap"},
    {TRANSLATE::SECTION::EDGE_CACHE, "edgemap"},
};

// A section that holds symbols but is left out here would be written after the symbol file, which
// would then lack its names.
bool holds_symbols(TRANSLATE::SECTION section) {
    return section != TRANSLATE::SECTION::NODE_MAP && section != TRANSLATE::SECTION::EDGE_CACHE;
}

/// Damage that a store meets only as an index that points nowhere is the failure of its section too.
template <class READ>
void read_or_fail(const char* section, READ read) {
    // A false result and an out_of_range exception end in the same error; other exceptions pass
    // through unchanged.
    bool succeeded = false;
    try {
        succeeded = read();
    } catch (const std::out_of_range&) {
        succeeded = false;
    }
    if (succeeded) return;
    UTIL::IERROR::ERROR_MSG message(UTIL::IERROR::ERROR_MSG::INTERNAL);
    message << "Failed read of " << section;
    TRN_FAIL("%s", message.str());
}

}  // namespace

bool TRANSLATE::write(std::ostream& out, int format) {
    check_is_complete("write");
    // The last sections, which are most of the stream, hold no symbols and need not wait in memory.
    std::ostringstream held;
    // The symbol file holds symbols too, so it needs its own test to be skipped. Six sections are
    // collected here, from the modules to the GID map.
    for (const SECTION_INFO& info : SECTIONS) {
        if (info.section != SECTION::SYMBOL_FILE && holds_symbols(info.section) &&
            !write_section(info.section, held, format)) {
            return false;
        }
    }
    const std::string bytes = held.str();
    // The symbol file goes out first, then the six held sections, then the node map and the edge
    // cache. That is the order of SECTIONS, which read follows.
    if (!write_section(SECTION::SYMBOL_FILE, out, format) ||
        !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        return false;
    }
    for (const SECTION_INFO& info : SECTIONS) {
        if (!holds_symbols(info.section) && !write_section(info.section, out, format)) return false;
    }
    return true;
}

bool TRANSLATE::write_section(SECTION section, std::ostream& out, int format) {
    switch (section) {
        case SECTION::SYMBOL_FILE: return m_symbol_file.write(out, format);
        case SECTION::MODULES: return m_modulesmap->write(out, format);
        case SECTION::MUX_DESCRIPTIONS: return m_mux_descriptions->write(out, format);
        case SECTION::TL_BLOCKS: return m_tlblocks->write(out, format);
        case SECTION::PORT_MAPS: return m_portmaps->write(out, format);
        case SECTION::PARTITIONS:
            // The partitions have no store that writes itself, so a serializable wrapper is made
            // around them for this one call.
            return util_create_partitions_serializable(m_hierarchy, m_partitions.get())->write(out, format);
        case SECTION::GID_MAP: return m_gid_builder->write(out, format);
        case SECTION::NODE_MAP: return m_nodemap->write(out, format);
        case SECTION::EDGE_CACHE: return m_edgemap->write(out, format);
    }
    // Reached only by a value that is none of the enumerators, since every case above returns.
    TRN_FAIL("No section %d", static_cast<int>(section));
}

bool TRANSLATE::read(std::istream& in, int format) {
    // Modules, an internal symbol table or a grid size are each enough to make the database count
    // as filled.
    const bool is_empty =
        m_modules == nullptr && m_symbol_file.get_internal_const() == nullptr && m_nx == UTIL::IGID_CONVERTER::INVALID;
    TRN_CHECK_TEXT(is_empty, "Can't read into a translate database that is not empty");
    m_is_complete = util_read_records(in, [&](UTIL::RECORD_INPUT* input) {
        for (const SECTION_INFO& info : SECTIONS) {
            read_or_fail(info.name, [&] { return read_section(info.section, input, format); });
        }
        // A failed section does not get this far, because read_or_fail raises an error. So the
        // database is marked complete only after all sections.
        return true;
    });
    return m_is_complete;
}

// Some creation steps serve two sections: the block stores are made for the TL blocks and used
// again for the port maps, and the graph stores likewise for the node map and the edge cache.
// Changing the order of SECTIONS means moving these calls as well.
bool TRANSLATE::read_section(SECTION section, UTIL::RECORD_INPUT* input, int format) {
    switch (section) {
        case SECTION::SYMBOL_FILE:
            // The file gets a new table of its own, which must be in place before the names are
            // read into it.
            m_symbol_file.set_internal(util_get_symbol_tables().add_table());
            return m_symbol_file.read_pb(input, format);
        case SECTION::MODULES: return read_modules(input, format);
        case SECTION::MUX_DESCRIPTIONS: create_mux_descriptions(); return m_mux_descriptions->read(input, format);
        case SECTION::TL_BLOCKS: create_block_stores(); return m_tlblocks->read(input, format);
        case SECTION::PORT_MAPS: return m_portmaps->read(input, format);
        case SECTION::PARTITIONS: return read_partitions(input, format);
        case SECTION::GID_MAP: create_gid_builder(); return m_gid_builder->read_pb(input, format);
        case SECTION::NODE_MAP: create_graph_stores(); return m_nodemap->read(input, format);
        case SECTION::EDGE_CACHE: return m_edgemap->read(input, format);
    }
    TRN_FAIL("No section %d", static_cast<int>(section));
}

bool TRANSLATE::read_modules(UTIL::RECORD_INPUT* input, int format) {
    create_modulesmap();
    if (!m_modulesmap->read_pb(input, format)) return false;
    // A database that was read owns its modules and hierarchy. The plain pointers m_modules and
    // m_hierarchy are set to them, so the other methods need not know where they came from.
    m_read_modules.reset(m_modulesmap->get_modules());
    m_modules = m_read_modules.get();
    m_read_hierarchy = util_create_hierarchy(m_modules);
    m_hierarchy = m_read_hierarchy.get();
    // A hierarchy with more nodes than are supported fails the section, even though its records
    // were read.
    return UTIL::count_nodes(*m_hierarchy, UTIL::TOP_MODULE) <= UTIL::MAX_SUPPORTED_NODES;
}

bool TRANSLATE::read_partitions(UTIL::RECORD_INPUT* input, int format) {
    const auto section = util_create_partitions_serializable(m_hierarchy, nullptr);
    // Ownership is taken before the read, and the error state is looked at after it. Records that
    // parse but leave an error in the partitions still fail the section.
    m_partitions.reset(section->get_partitions());
    return section->read_pb(input, format) && m_partitions->get_error().m_ok;
}

}  // namespace VEK
