/*
 * Finds the cached edge between two GIDs and the mux that drives it. `split` resolves both ids to
 * nodes, searches the edge map through the occurrences that enclose both, and then places the
 * inner top-level splitter on the mux instance. The getters combine three results of that call:
 * the edge in `m_fedge`, the attribute held by `m_tlsplitter` and the output in `m_driver_node`.
 * Read them only after `split` has returned true, as a failed search has already overwritten
 * `m_fedge`. Ids and edges that cannot be found are printed and give false, while broken
 * expectations are internal errors.
 */
#include "vek/vek_gid_splitter.h"

#include <iostream>
#include <sstream>

#include <absl/strings/str_format.h>

#include "util/util_error.h"
#include "util/util_gid_builder.h"
#include "util/util_hierarchy_path.h"

namespace VEK {
namespace {

using UTIL::GID64;
using UTIL::NODE;

class GID_SPLITTER final : public ITRANSLATE::IGID_SPLITTER {
public:
    explicit GID_SPLITTER(const ITRANSLATE_BUILDER* translate)
        : m_translate(translate),
          m_hierarchy(translate->get_hierarchy()),
          m_tlsplitter(translate->get_tlblocks()->create_splitter()),
          m_path(m_hierarchy) {}

    // The place follows from an edge alone: `split` sets the node on the inner splitter itself.
    bool set_node(NODE /*node*/) override { TRN_FAIL("false"); }
    NODE get_node() const override { return m_tlsplitter->get_node(); }
    const UTIL::ITLBLOCKS* get_tlblocks() const override { return m_tlsplitter->get_tlblocks(); }
    UTIL::SYM get_uid() const override { return m_tlsplitter->get_uid(); }
    const UTIL::ITLATTRIBUTE* get_tlattribute() const override { return m_tlsplitter->get_tlattribute(); }
    const UTIL::ISUBATTRIBUTES* get_subattributes() const override { return m_tlsplitter->get_subattributes(); }

    bool split(GID64 source, GID64 destination) override;

    // The low 16 bits are read as signed, so 0xFFFF comes out as -1, which `get_input_port`
    // rejects.
    int32_t get_path_index() const override { return static_cast<int16_t>(m_fedge.m_ipath_index); }
    NODE get_driver_node() const override { return m_driver_node; }
    const UTIL::IMUX_DESCRIPTION& get_mux_description() const override {
        return m_translate->get_mux_descriptions()->get_mux_description(static_cast<int>(attribute().get_mux_index()));
    }
    const UTIL::IHIERARCHY::IPORT& get_input_port() const override;
    const UTIL::ISUBATTRIBUTE_SETTINGS& get_path_settings() const override {
        return attribute().get_path_settings(get_path_index());
    }

private:
    // One end of the requested edge. `resolve` fills in both nodes: `cached` is the one that edges
    // are searched by, and `driver` is the fallback for the mux output when `cached` is no port of
    // a mux.
    struct END {
        GID64 gid;
        NODE cached = UTIL::INVALID_NODE;
        NODE driver = UTIL::INVALID_NODE;
    };

    struct OCCURENCE {
        UTIL::MODULE_INDEX module;
        NODE node;
    };

    const UTIL::ITLATTRIBUTE& attribute() const {
        TRN_CHECK_TEXT(get_tlattribute() != nullptr, "No edge has been split yet");
        return *get_tlattribute();
    }

    bool is_port_of_mux(NODE node) const {
        return get_tlblocks()->get_mux_index(m_hierarchy->get_port_module(nullptr, node)) != UTIL::MUX_INDEX_INVALID;
    }

    bool decodes(GID64 gid) const;
    bool resolve(END& end) const;
    void find_enclosing_occurences(NODE node1, NODE node2);
    bool find_edge(NODE source, NODE destination);
    void report_missing_edge(const END& source, const END& destination) const;
    std::string to_text(GID64 gid) const;

    const ITRANSLATE_BUILDER* m_translate;
    const UTIL::IHIERARCHY* m_hierarchy;
    std::unique_ptr<UTIL::ITLBLOCKS::ITLSPLITTER> m_tlsplitter;
    UTIL::EC_FEDGE m_fedge;
    NODE m_driver_node = UTIL::INVALID_NODE;

    // Refilled by each search, like the list below, which `report_missing_edge` still reads after
    // a search has failed.
    UTIL::HPATH m_path;
    // The top module first.
    std::vector<OCCURENCE> m_enclosing;
};

bool GID_SPLITTER::split(GID64 source, GID64 destination) {
    END src{source};
    END dst{destination};
    if (!resolve(src) || !resolve(dst)) return false;
    if (!find_edge(src.cached, dst.cached)) {
        report_missing_edge(src, dst);
        return false;
    }

    // Muxes that drive one net each keep a node of their own, but the node map names the first as the driver of all.
    const NODE output = is_port_of_mux(dst.cached) ? dst.cached : dst.driver;
    UTIL::PORT_INDEX port = UTIL::PORT_INDEX_INVALID;
    const UTIL::MODULE_INDEX mux_module = m_hierarchy->get_port_module(&port, output);
    TRN_CHECK_TEXT(mux_module != UTIL::MODULE_INDEX_INVALID,
                   "dst_driver_module != IHIERARCHY::IMODULES::MODULE_INDEX_INVALID");
    // Taking off the number that the same port has under instance node 0 leaves the node of the
    // mux instance. If that number is 4 and the output is node 1204, the mux is node 1200.
    const NODE mux_node = output - m_hierarchy->get_port_node(mux_module, 0, port);
    if (!m_tlsplitter->set_node(mux_node)) {
        std::cout << "FAIL: unable to set_node on tlblocks: " << mux_node << std::endl;
        return false;
    }
    m_driver_node = output;
    return true;
}

// A value that no database issued names a cell beyond the grid or a type beyond the list.
bool GID_SPLITTER::decodes(GID64 gid) const {
    const UTIL::INODEMAP_BUILDER& nodemap = *m_translate->get_nodemap();
    const UTIL::GID_GRID grid{nodemap.get_nx(), nodemap.get_ny(), nodemap.get_nz()};
    // The shift binds tighter than the mask, so the type field is moved down first and then cut
    // out. The bounds below are exclusive: with 40 types, 39 is the last index that passes.
    const uint64_t type_index = gid.get_value() >> UTIL::GID64_BITS::I_BITS & UTIL::GID64_BITS::TYPE_MASK;
    return gid.is_valid() && UTIL::GID64_BITS::get_xyz_index(gid.get_value()) < grid.get_n_cells() &&
           type_index < static_cast<uint64_t>(m_translate->get_gid_types()->get_n_gid_types());
}

bool GID_SPLITTER::resolve(END& end) const {
    // The range test comes first, so that the node map is asked only about ids whose cell and type
    // exist in this database.
    if (decodes(end.gid) && m_translate->get_nodemap()->get_nodes(&end.cached, &end.driver, end.gid)) return true;
    std::cout << "FAIL: Invalid GID: " << to_text(end.gid) << std::endl;
    return false;
}

// Replays the common path from the top. Each step turns `place` into the child, both module and
// node, from which the next step starts. A path of two instances gives three entries, and an empty
// path leaves just the top module, so the list is never empty.
void GID_SPLITTER::find_enclosing_occurences(NODE node1, NODE node2) {
    m_hierarchy->get_common_path(&m_path, nullptr, node1, node2, UTIL::TOP_MODULE);
    OCCURENCE place{UTIL::TOP_MODULE, UTIL::TOP_NODE};
    m_enclosing.assign(1, place);
    for (int step = 0; step < m_path.get_n_instances(); ++step) {
        place.node = m_hierarchy->get_instance_node(&place.module, place.module, place.node, m_path.get_instance(step));
        m_enclosing.push_back(place);
    }
}

// An edge is cached under an occurrence that holds its whole route and its mux, which may lie well outside the two
// ends: a block's output can come back to that block's own input.
bool GID_SPLITTER::find_edge(NODE source, NODE destination) {
    find_enclosing_occurences(source, destination);
    // Goes from the innermost occurrence outwards. Edges are stored relative to the occurrence, so
    // one entry serves all instances of a module: nodes 1210 and 1250 under an occurrence at 1200
    // are looked up as 10 and 50, just as 2210 and 2250 are under one at 2200.
    for (auto place = m_enclosing.rbegin(); place != m_enclosing.rend(); ++place) {
        m_fedge.m_src = source - place->node;
        m_fedge.m_dst = destination - place->node;
        if (m_translate->get_edgemap()->find_edge(m_fedge, place->module)) return true;
    }
    return false;
}

void GID_SPLITTER::report_missing_edge(const END& source, const END& destination) const {
    // The failed search ended at the top module, so `m_fedge` now holds offsets from there. The
    // ones printed are worked out again from the innermost common occurrence.
    const NODE common_node = m_enclosing.back().node;
    std::cout << "src_cached = " << source.cached << "\nsrc_driver = " << source.driver
              << "\ndst_cached = " << destination.cached << "\ndst_driver = " << destination.driver
              << "\nm_fedge.m_src = " << static_cast<int64_t>(source.cached - common_node)
              << "\nm_fedge.m_dst = " << static_cast<int64_t>(destination.cached - common_node)
              << "\nsrc GID: " << to_text(source.gid) << "\ndst GID: " << to_text(destination.gid) << std::endl;
}

// The stream operator of a GID follows the latest database, which need not be this one.
std::string GID_SPLITTER::to_text(GID64 gid) const {
    // The order keeps the converter to ids that it can decode. A valid id with a cell or type out
    // of range is printed as raw hex.
    if (!gid.is_valid()) return "GID_INVALID";
    if (!decodes(gid)) return absl::StrFormat("0x%x", gid.get_value());
    const std::unique_ptr<UTIL::IGID_CONVERTER> converter(m_translate->create_converter());
    converter->decode_gid64(gid.get_value());
    std::ostringstream text;
    text << *converter;
    return text.str();
}

const UTIL::IHIERARCHY::IPORT& GID_SPLITTER::get_input_port() const {
    const PB::MUX_DESCRIPTION& mux = *get_mux_description().get_pb();
    const int32_t path = get_path_index();
    // Checked before the path is used as an index into the mux's list: with three paths, 0 to 2
    // pass.
    if (path < 0 || path >= mux.mux_ipaths_size()) TRN_FAIL("Mux %s has no path %d", mux.name(), path);
    const auto module = static_cast<int>(attribute().get_module_index());
    return m_hierarchy->get_modules()->get_module(module).get_port(mux.mux_ipaths(path).in());
}

}  // namespace
}  // namespace VEK

std::unique_ptr<VEK::ITRANSLATE::IGID_SPLITTER> vek_create_gid_splitter(const VEK::ITRANSLATE_BUILDER* translate) {
    return std::make_unique<VEK::GID_SPLITTER>(translate);
}
