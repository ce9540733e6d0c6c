/*
 * Keeps port maps in one protobuf message and lays indexes over it, from a specification's name to
 * its port map and from a parent module and child subnode to the parent's ports. Port map i
 * belongs to specification i. The hierarchy is set first; the data then come through `read`, or
 * through `set_specifications` followed by `add_portmaps`. The indexes point into the message, so
 * it must not change behind them. The rest prints port maps and writes the specification for
 * muxes.
 */
#include "util/util_portmaps.h"

#include <ostream>
#include <set>

#include <absl/container/flat_hash_map.h>
#include <google/protobuf/text_format.h>

#include "util/util_error.h"
#include "util/util_hierarchy_path.h"
#include "util/util_indent.h"
#include "util/util_maps.h"

namespace UTIL {
namespace {

using PARENT_ELEMENT = PB::PORTMAPS_PORTMAP_MODULE_TO_SUBNODE_TO_PORTS;

const SYMBOL_TABLE& symbol_table_of(const IHIERARCHY* hierarchy) {
    TRN_CHECK_NOT_NULL(hierarchy);
    const SYMBOL_TABLE* symbol_table = hierarchy->get_modules()->get_symbol_table();
    TRN_CHECK_NOT_NULL(symbol_table);
    return *symbol_table;
}

class PORTMAP_BUILDER final : public IPORTMAP {
public:
    // The default instance is an empty message that outlives the builders, so a vector can be
    // resized to placeholders before the port maps arrive.
    explicit PORTMAP_BUILDER(const PB::PORTMAPS_PORTMAP* message = &PB::PORTMAPS_PORTMAP::default_instance())
        : m_message(message) {
        // If two elements name the same parent, the first counts. Only a pointer is kept here; the
        // ports are indexed when first asked for.
        for (const PARENT_ELEMENT& element : message->module_to_subnode_to_ports()) {
            m_parents.try_emplace(element.parent_module_index(), PARENT{&element, {}});
        }
    }

    const PB::PORTMAPS_PORTMAP* get_pb() const override { return m_message; }

    const PB::PORTMAPS_PORTMAP_PORTS* get_parent_ports(MODULE_INDEX parent_module, NODE child_subnode) const override {
        const auto found = m_parents.find(parent_module);
        if (found == m_parents.end()) return nullptr;
        const PARENT& parent = found->second;
        // Empty means not indexed yet, or a parent without entries, for which the loop adds
        // nothing and the lookup gives null. Of repeated subnodes the first counts.
        if (parent.ports.empty()) {
            for (const PB::PORTMAPS_PORTMAP_SUBNODE_TO_PORTS& entry : parent.element->subnode_to_ports()) {
                parent.ports.try_emplace(entry.child_subnode(), &entry.parent_ports());
            }
        }
        return find_or(parent.ports, child_subnode, nullptr);
    }

private:
    struct PARENT {
        const PARENT_ELEMENT* element;
        // Made by the first lookup; a build makes none.
        mutable absl::flat_hash_map<NODE, const PB::PORTMAPS_PORTMAP_PORTS*> ports;
    };

    const PB::PORTMAPS_PORTMAP* m_message;
    absl::flat_hash_map<MODULE_INDEX, PARENT> m_parents;
};

class PORTMAPS_BUILDER final : public IPORTMAPS_BUILDER {
public:
    const IHIERARCHY* get_hierarchy() const override { return m_hierarchy; }
    // Needs the hierarchy, whose symbol table resolves the names. Until `add_portmaps` follows,
    // each specification has an empty port map. A repeated name fails the check, where `read`
    // returns false.
    void set_specifications(const PB::PORTMAPS_SPECIFICATIONS& specifications) override {
        *m_portmaps.mutable_specifications() = specifications;
        TRN_CHECK_TEXT(index_specifications(), "p.second");
    }
    const PB::PORTMAPS_SPECIFICATIONS& get_specifications() const override { return m_portmaps.specifications(); }
    uint32_t get_portmap_index(SYM specification_name) const override {
        return find_or(m_indexes, to_key(specification_name), PORTMAP_INDEX_INVALID);
    }
    const IPORTMAP& get_portmap(int index) const override { return m_portmap_builders.at(index); }

    bool read(RECORD_INPUT* input, int format) override;
    // The wrapper reads ahead and may take more from the stream than this record. To read several
    // records, share one RECORD_INPUT and call the other overload.
    bool read(std::istream& in, int format) override {
        return util_read_records(in, [&](RECORD_INPUT* input) { return read(input, format); });
    }
    bool write(std::ostream& out, int format) override { return util_write_message(m_portmaps, out, format); }
    void set_hierarchy(const IHIERARCHY* hierarchy) override { m_hierarchy = hierarchy; }
    void set_symbol_file(SYMBOL_FILE* /*symbol_file*/) override {}
    // Indexing waits for the last map, because the total has to equal the number of
    // specifications. A second batch would be appended to the first and fail that check.
    void add_portmaps(std::vector<PB::PORTMAPS_PORTMAP> portmaps) override {
        for (PB::PORTMAPS_PORTMAP& portmap : portmaps) *m_portmaps.add_portmaps() = std::move(portmap);
        index_portmaps();
    }

private:
    // Every table has an unknown symbol of its own, and a host may hold any of them.
    static SYM to_key(SYM name) { return name.is_known() ? name : SYM(); }

    bool has_all_parents(const PB::PORTMAPS& portmaps) const;
    /// False if two specifications have one name.
    bool index_specifications();
    void index_portmaps();

    const IHIERARCHY* m_hierarchy = nullptr;
    PB::PORTMAPS m_portmaps;
    std::vector<PORTMAP_BUILDER> m_portmap_builders;
    absl::flat_hash_map<SYM, uint32_t> m_indexes;
};

// Also sizes `m_portmap_builders` to the number of specifications, which `index_portmaps` compares
// with the number of port maps, so this has to run first.
bool PORTMAPS_BUILDER::index_specifications() {
    const PB::PORTMAPS_SPECIFICATIONS& specifications = get_specifications();
    m_portmap_builders.resize(specifications.specs_size());
    for (int i = 0; i < specifications.specs_size(); ++i) {
        // A name that the symbol table lacks is filed under the default symbol. One such
        // specification is accepted, and any unknown symbol finds it; a second counts as a
        // duplicate.
        const SYM name = symbol_table_of(m_hierarchy).lookup(specifications.specs(i).name());
        if (!m_indexes.try_emplace(to_key(name), i).second) return false;
    }
    return true;
}

void PORTMAPS_BUILDER::index_portmaps() {
    TRN_CHECK((int)m_portmap_builders.size() == m_portmaps.portmaps_size());
    m_portmap_builders.clear();
    for (const PB::PORTMAPS_PORTMAP& portmap : m_portmaps.portmaps()) m_portmap_builders.emplace_back(&portmap);
}

bool PORTMAPS_BUILDER::has_all_parents(const PB::PORTMAPS& portmaps) const {
    const int n_modules = m_hierarchy->get_modules()->get_n_modules();
    for (const PB::PORTMAPS_PORTMAP& portmap : portmaps.portmaps()) {
        for (const PARENT_ELEMENT& element : portmap.module_to_subnode_to_ports()) {
            // With 5 modules, 0 to 4 pass. `print_parent` hands this index to `get_module` without
            // a test of its own.
            if (element.parent_module_index() < 0 || element.parent_module_index() >= n_modules) return false;
        }
    }
    return true;
}

bool PORTMAPS_BUILDER::read(RECORD_INPUT* input, int format) {
    TRN_CHECK_NOT_NULL(m_hierarchy);
    PB::PORTMAPS portmaps;
    // Parsed into a local, so that a record refused by this test or the next leaves the builder
    // unchanged. A repeated name shows only during indexing, when the message has already been
    // taken over.
    if (!util_read_message(input, &portmaps, format) || !has_all_parents(portmaps)) return false;
    // There is a port map for each specification.
    if (portmaps.portmaps_size() != portmaps.specifications().specs_size()) return false;
    m_portmaps = std::move(portmaps);
    if (!index_specifications()) return false;
    index_portmaps();
    return true;
}

void print_parent(std::ostream& out, const IHIERARCHY& hierarchy, const PARENT_ELEMENT& element) {
    const auto parent_index = static_cast<MODULE_INDEX>(element.parent_module_index());
    const IHIERARCHY::IMODULE& parent = hierarchy.get_modules()->get_module(element.parent_module_index());
    const LINE_BLOCK block(out, '[', parent, "] ");
    for (const PB::PORTMAPS_PORTMAP_SUBNODE_TO_PORTS& entry : element.subnode_to_ports()) {
        out << '[' << entry.child_subnode() << ':';
        if (parent_index != TOP_MODULE) out << parent << ':';
        out << path_to(hierarchy, entry.child_subnode(), parent_index) << "] --> { ";
        for (const int port : entry.parent_ports().ports()) {
            // `read` does not check port numbers, so one out of range is marked here and still
            // printed: port 7 of a module with 5 ports gives the error text and 7.
            const bool exists = port >= 0 && port < parent.get_n_ports();
            (exists ? out << parent.get_port(port) : out << "<ERROR UNKNOWN PORT>") << ':' << port << ' ';
        }
        out << "} \n";
    }
}

// The set merges ports that paths share and sorts them: paths 3 to 8 and 1 to 8 give 1, 3, 8. A
// mux with only HIPI paths gets an empty list.
void add_path_ports(const PB::MUX_DESCRIPTION& description, PB::PORTMAPS_SPECIFICATIONS_CHILDREN_MPORTS* child) {
    constexpr auto NO_PORT = static_cast<int32_t>(PORT_INDEX_INVALID);
    std::set<int32_t> ports;
    for (const PB::MUX_DESCRIPTION_IPATH& ipath : description.mux_ipaths()) {
        // Comes before the checks, so a HIPI path may lack ports.
        if (ipath.is_hipi_path()) continue;
        TRN_CHECK_TEXT(ipath.in() != NO_PORT, "ipath.in() != IHIERARCHY::IMODULE::PORT_INDEX_INVALID");
        TRN_CHECK_TEXT(ipath.out() != NO_PORT, "ipath.out() != IHIERARCHY::IMODULE::PORT_INDEX_INVALID");
        ports.insert({ipath.in(), ipath.out()});
    }
    child->mutable_port_index()->Add(ports.begin(), ports.end());
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const IPORTMAPS& portmaps) {
    const bool is_statistics = util_get_print_mode(out) == PRINT_STATISTICS;
    const LINE_BLOCK block(out, is_statistics ? "PORTMAPS_STATISTICS " : "PORTMAPS ");
    if (is_statistics) return out;
    {
        const LINE_BLOCK specifications(out, "specifications = ");
        std::string text;
        google::protobuf::TextFormat::PrintToString(portmaps.get_specifications(), &text);
        out << text;
    }
    const LINE_BLOCK maps(out, "portmaps = ");
    // Each specification has a port map, if only an empty placeholder, so the index is in range.
    for (int i = 0; i < portmaps.get_specifications().specs_size(); ++i) {
        for (const PARENT_ELEMENT& element : portmaps.get_portmap(i).get_pb()->module_to_subnode_to_ports()) {
            print_parent(out, *portmaps.get_hierarchy(), element);
        }
    }
    return out;
}

}  // namespace UTIL

std::unique_ptr<UTIL::IPORTMAPS_BUILDER> util_create_portmaps_builder() {
    return std::make_unique<UTIL::PORTMAPS_BUILDER>();
}

void util_build_mux_portmap_specifications(const UTIL::ITLBLOCKS& tlblocks,
                                           const UTIL::IMUX_DESCRIPTIONS_BUILDER& descriptions,
                                           PB::PORTMAPS_SPECIFICATIONS& specifications) {
    const UTIL::SYMBOL_TABLE& symbol_table = UTIL::symbol_table_of(tlblocks.get_hierarchy());

    PB::PORTMAPS_SPECIFICATIONS_PARENTS* parents = specifications.add_parents();
    for (int i = 0; i < tlblocks.get_n_tlblocks(); ++i) {
        const UTIL::ITLBLOCK& block = tlblocks.get_tlblock(i);
        // Blocks without attributes give no parent. If none has any, the list stays empty, but its
        // group exists for `parents_index` to name.
        if (block.has_tlattributes())
            parents->add_parent_module_indexes(static_cast<int32_t>(block.get_module_index()));
    }

    PB::PORTMAPS_SPECIFICATIONS_CHILDREN* children = specifications.add_children();
    descriptions.for_each([&](const PB::MUX_DESCRIPTION& description) {
        const UTIL::SYM name = symbol_table.lookup(description.name());
        // A mux whose name has no symbol is left out, while a known name that is not a module of
        // the hierarchy fails the check.
        if (name.is_unknown()) return;
        const UTIL::MODULE_INDEX module = tlblocks.get_hierarchy()->get_module_index(name);
        TRN_CHECK_TEXT(module != UTIL::MODULE_INDEX_INVALID,
                       "module_index != IHIERARCHY::IMODULES::MODULE_INDEX_INVALID");
        PB::PORTMAPS_SPECIFICATIONS_CHILDREN_MPORTS* child = children->add_mports();
        child->set_module_index(static_cast<int32_t>(module));
        UTIL::add_path_ports(description, child);
    });

    PB::PORTMAPS_SPECIFICATIONS_SPECIFICATION* specification = specifications.add_specs();
    specification->set_name("mux_ports_to_top_level_ip_ports");
    // Both indexes mean the groups added above, which are number 0 only because the message came
    // in empty.
    specification->set_parents_index(0);
    specification->set_children_index(0);
}
