#include <sstream>

#include "util/util_error.h"
#include "util/util_hierarchy.h"
#include "util/util_hierarchy_serializable.h"
#include "util/util_symbol.h"
#include "vek/vek_translate.h"

/// A stored database has nine sections: symbol file, module map, mux descriptions, TL blocks, port maps, partitions,
/// GID map, node map and edge cache.

namespace VEK {
namespace {

void check_read(bool succeeded, const char* section) {
    if (succeeded) return;
    UTIL::IERROR::ERROR_MSG message(UTIL::IERROR::ERROR_MSG::INTERNAL);
    message << "Failed read of " << section;
    TRN_FAIL("%s", message.str());
}

}  // namespace

bool TRANSLATE::write(std::ostream& out, int format) {
    check_is_complete("write");
    const auto partitions = util_create_partitions_serializable(m_hierarchy, m_partitions.get());

    // The symbol file goes first, but is complete only once every record is converted. The last two sections, which are
    // most of the stream, hold no symbols and need not wait in memory.
    std::ostringstream held;
    const std::initializer_list<UTIL::ISERIALIZABLE*> held_sections{m_modulesmap.get(), m_mux_descriptions.get(),
                                                                    m_tlblocks.get(),   m_portmaps.get(),
                                                                    partitions.get(),   m_gid_builder.get()};
    for (UTIL::ISERIALIZABLE* section : held_sections) {
        if (!section->write(held, format)) return false;
    }
    const std::string bytes = held.str();
    return m_symbol_file.write(out, format) && out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) &&
           m_nodemap->write(out, format) && m_edgemap->write(out, format);
}

bool TRANSLATE::read(std::istream& in, int format) {
    const bool is_empty =
        m_modules == nullptr && m_symbol_file.get_internal_const() == nullptr && m_nx == UTIL::IGID_CONVERTER::INVALID;
    TRN_CHECK_TEXT(is_empty, "Can't read into a translate database that is not empty");
    m_is_complete = util_read_records(in, [&](UTIL::RECORD_INPUT* input) {
        read_sections(input, format);
        return true;
    });
    return m_is_complete;
}

void TRANSLATE::read_sections(UTIL::RECORD_INPUT* input, int format) {
    m_symbol_file.set_internal(util_get_symbol_tables().add_table());
    check_read(m_symbol_file.read_pb(input, format), "symbol file");
    check_read(read_modules(input, format), "modulesmap");

    create_mux_descriptions();
    check_read(m_mux_descriptions->read(input, format), "mux descriptions");

    create_block_stores();
    check_read(m_tlblocks->read(input, format), "tlblocks");
    check_read(m_portmaps->read(input, format), "portmaps");
    check_read(read_partitions(input, format), "partitions");

    create_gid_builder();
    check_read(m_gid_builder->read_pb(input, format), "gidmap");

    create_graph_stores();
    check_read(m_nodemap->read(input, format), "nodemap");
    check_read(m_edgemap->read(input, format), "edgemap");
}

bool TRANSLATE::read_modules(UTIL::RECORD_INPUT* input, int format) {
    create_modulesmap();
    if (!m_modulesmap->read_pb(input, format)) return false;
    m_read_modules.reset(m_modulesmap->get_modules());
    m_modules = m_read_modules.get();
    m_read_hierarchy = util_create_hierarchy(m_modules);
    m_hierarchy = m_read_hierarchy.get();
    return UTIL::count_nodes(*m_hierarchy, UTIL::TOP_MODULE) <= UTIL::MAX_SUPPORTED_NODES;
}

bool TRANSLATE::read_partitions(UTIL::RECORD_INPUT* input, int format) {
    const auto section = util_create_partitions_serializable(m_hierarchy, nullptr);
    m_partitions.reset(section->get_partitions());
    return section->read_pb(input, format) && m_partitions->get_error().m_ok;
}

}  // namespace VEK
