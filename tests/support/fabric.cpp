/*
 * Builds small netlists for tests, routes them and records the result as text. FABRIC fills the
 * RTL and BLC netlists with reusable modules and places instances of them. ROUTED writes these out
 * as a device, reads it back through the API and passes itself as the builder, so its lists are
 * complete once its constructor returns. With a database it also keeps the gid fields of nodes,
 * and from these it puts the same questions to its own database or to a copy that was read back.
 */
#include "support/fabric.h"

#include <sstream>

#include <absl/strings/str_format.h>

#include "support/expectations.h"
#include "support/stores.h"
#include "util/util_hierarchy_path.h"
#include "vek/vek_node.h"
#include "vek/vek_translate_builder.h"

namespace TESTING {

using TYPE = PB::MUX_DESCRIPTION;
using GRAPH = VEK::ROUTING_GRAPH;

FABRIC::FABRIC() : chip(rtl.module("chip").logical("CHIP")) {
    // Only blocks stretch the grid.
    chip.add("corner", "filler");
    // The block name on the RTL side is the module name on the BLC side, here FILLER and further
    // down LOGIC.
    rtl.module("filler").block("FILLER");
    blc.module("FILLER").block("FILLER");
    rtl.place("corner", placement(39, 9));

    const auto with_ports = [&](const std::string& name) -> NETLIST_WRITER::MODULE& {
        return rtl.module(name).input("in0").input("in1").output("out");
    };
    with_ports("wire").mux(mux_desc(TYPE::H, 2, PB::ZORD_NET::RIGHT)).path("in0", "out").path("in1", "out");
    with_ports("box").routing().add("m", "wire", {{"in0", "in0"}, {"in1", "in1"}, {"out", "out"}});

    PB::ZORD_MODULE::MUX_DESC first_stage = mux_desc(TYPE::UNKNOWN);
    first_stage.set_is_first_stage(true);
    with_ports("first_stage").mux(first_stage).path("in0", "out").path("in1", "out");
    // Two muxes in a row: in0 and in1 enter `front`, whose output net `picked` drives in0 of `m`.
    // The in1 of `m` stays unconnected.
    with_ports("funnel")
        .routing()
        .add("front", "first_stage", {{"in0", "in0"}, {"in1", "in1"}, {"out", "picked"}})
        .add("m", "wire", {{"in0", "picked"}, {"out", "out"}});

    PB::ZORD_APORT input = routing_element(TYPE::BLOCK_PORT, 0);
    input.set_spare_row_flyover_out(1);
    // Both netlists get the same ports with the same records, so that the two views of the block
    // agree.
    for (NETLIST_WRITER::MODULE* logic : {&rtl.module("logic"), &blc.module("LOGIC")}) {
        logic->block("LOGIC").input("i", input).output("o", routing_element(TYPE::BLOCK_PORT, 1));
    }
    rtl.module("tap").routing().input("i", inserted_element());
}

// Makes the mux `name` and a routing module `name`_box that holds it as instance `m`, with equally
// named pins joined. The record `out` goes on the mux, not on the box. Returns the mux without any
// paths from input to output, so the caller has to add those; what gets instantiated is the box.
NETLIST_WRITER::MODULE& FABRIC::boxed_mux(const std::string& name, const PB::ZORD_MODULE::MUX_DESC& description,
                                          const TEXTS& inputs, const PB::ZORD_APORT& out) {
    NETLIST_WRITER::MODULE& mux = rtl.module(name).mux(description).output("out", out);
    NETLIST_WRITER::MODULE& box = rtl.module(name + "_box").routing().output("out");
    NETLIST_WRITER::PINS pins = {{"out", "out"}};
    for (const std::string& input : inputs) {
        mux.input(input);
        box.input(input);
        pins.emplace_back(input, input);
    }
    box.add("m", name, pins);
    return mux;
}

// Places every combination of one step from each level: {{"a", "b"}, {"m"}} gives a/m and b/m.
// Each path takes the next column of row 0, and the counter lives on between calls, so later calls
// don't reuse columns. `spare` holds whole paths such as a/m, not single steps. A level without
// steps leaves nothing to place.
void FABRIC::place(const std::vector<TEXTS>& levels, const std::set<std::string>& spare) {
    TEXTS paths = {""};
    for (const TEXTS& steps : levels) {
        for (const std::string& parent : std::exchange(paths, {})) {
            for (const std::string& step : steps) paths.push_back(parent.empty() ? step : parent + "/" + step);
        }
    }
    for (const std::string& path : paths) rtl.place(path, placement(m_next_column++, 0, spare.count(path) != 0));
}

PB::ZORD_APORT inserted_element() {
    PB::ZORD_APORT record;
    record.set_re_name(TYPE::LL);
    record.set_is_inserted_re(true);
    return record;
}

PB::ZORD_APORT always_merged() {
    PB::ZORD_APORT record;
    record.set_merge_type(PB::ZORD_APORT::MERGE);
    return record;
}

PB::ZORD_MODULE::MUX_DESC latched(PB::ZORD_MODULE::MUX_DESC description) {
    description.set_hipi_mux_type(TYPE::HIPI_LATCH);
    return description;
}

// The API owns the database, and m_translate is only a second pointer to it, null unless the mode
// is WITH_DATABASE. It has to be initialized before m_api, which takes it over.
ROUTED::ROUTED(const FABRIC& fabric, MODE mode)
    : m_translate(mode == WITH_DATABASE ? dynamic_cast<VEK::ITRANSLATE_BUILDER*>(vek_create_translate()) : nullptr),
      m_api(std::make_unique<VEK_IMPL>(nullptr, std::unique_ptr<VEK::ITRANSLATE_BUILDER>(m_translate), false)) {
    const DEVICE device = write_device(fabric.rtl, fabric.blc);
    std::istringstream rtl_graph(device.rtl_graph), rtl_annotations(device.rtl_annotations);
    std::istringstream blc_graph(device.blc_graph), blc_annotations(device.blc_annotations);
    m_api->read_rtl_graph(rtl_graph);
    m_api->read_rtl_annotation(rtl_annotations);
    m_api->read_blc_graph(blc_graph);
    m_api->read_blc_annotation(blc_annotations);
    // Has to come before the graph is generated, or the mode would have no effect on it.
    m_api->set_no_cache(mode == UNCACHED);

    const std::unique_ptr<VEK::FLOORPLAN> floorplan(m_api->create_floorplan());
    const std::unique_ptr<GRAPH> graph(m_api->create_routing_graph());
    // Calls the overrides below while the constructor still runs, so they may use only members
    // that are already initialized. What generate() prints to std::cout ends up in `output`.
    output = output_of([&] { graph->generate(*this); });
}

VEK::NODE_ID ROUTED::add_node(const GRAPH::NODE& node) {
    const bool is_core = node.get_category() == GRAPH::NODE::CORE_RE;
    const bool is_hipi = is_core && node.get_type() == TYPE::HIPI_LATCH;
    const std::string name = printed(dynamic_cast<const NODE_IMPL&>(node)) + (is_hipi ? " hipi" : "");
    // Added before the id is worked out, so the size is at least 1: the first id is NO_NODE_ID -
    // 7, the second NO_NODE_ID - 14, and NO_NODE_ID itself is not handed out.
    nodes.push_back(name);

    const VEK::LOCATION cell = node.get_location();
    // Two nodes of one name share this entry, and the later one replaces the earlier; `nodes`
    // keeps both.
    details[name] = absl::StrFormat(
        "%s %d,%d,%d #%d %d/%d", is_core ? TYPE::MUXTYPE_Name(node.get_type()) : node.get_block_name().str(), cell.x,
        cell.y, cell.index, node.get_re_index(), node.get_length(), node.get_clipped_length());

    // A port may be two nodes.
    if (m_translate != nullptr && !is_hipi)
        m_translate->node_to_gid(m_gids[m_gids.count(name) ? name + " again" : name], node);

    // Ids that fall, with gaps: nothing may take them for positions.
    const auto id = static_cast<VEK::NODE_ID>(VEK::NO_NODE_ID - 7 * nodes.size());
    m_names[id] = name;
    return id;
}

void ROUTED::begin_edges(GRAPH::EDGE_KIND kind) {
    // The state of the edge cache before the first CRF edge, against which add_edge() compares.
    if (kind == GRAPH::CRF && m_translate != nullptr) m_edge_cache_at_crf = written_edge_cache();
    m_edges = kind == GRAPH::CRF ? &crf : kind == GRAPH::FCD ? &fcd : kind == GRAPH::BLC ? &blc : &virtual_edges;
}

// Needs a begin_edges() before it, which picks the list, and both nodes added, as at() throws for
// an unknown id. Traced edges are written with " -> " and others with " => ", which answers()
// relies on to tell them apart.
void ROUTED::add_edge(const GRAPH::EDGE& edge) {
    // The comparison is with the start of the CRF edges, not with the edge before. An entry is
    // therefore true if anything has changed the cache since then, whichever edge did it.
    if (m_edges == &crf && !edge.is_traced() && m_translate != nullptr)
        edge_cache_grown_at_untraced_crf.push_back(written_edge_cache() != m_edge_cache_at_crf);
    m_edges->push_back(m_names.at(edge.get_from()) + (edge.is_traced() ? " -> " : " => ") + m_names.at(edge.get_to()));
}

std::string ROUTED::written_edge_cache() const {
    std::ostringstream out;
    m_translate->get_edgemap()->write(out, UTIL::ISERIALIZABLE::PB_BIN);
    return out.str();
}

std::string ROUTED::database_edges() const {
    return printed_in_mode(*m_translate->get_edgemap(), UTIL::PRINT_FULL);
}

namespace {

// Packs the fields of a recorded gid anew for `database`. The name is looked up by its text
// because a symbol from one table means nothing in another.
UTIL::GID64 gid_in(const VEK::ITRANSLATE_BUILDER& database, const UTIL::IGID_CONVERTER& gid) {
    // A database that was read has names of its own.
    const UTIL::SYM name = database.get_hierarchy()->get_modules()->get_symbol_table()->lookup(gid.get_name().str());
    const std::unique_ptr<UTIL::IGID_CONVERTER> packer(database.create_converter());
    packer->set(gid.get_x(), gid.get_y(), gid.get_z(), gid.get_i(), gid.get_gclass(), name, gid.get_length());
    return UTIL::GID64(packer->get_gid64());
}

std::string text_in(const VEK::ITRANSLATE_BUILDER& database, UTIL::GID64 gid) {
    if (!gid.is_valid()) return "GID_INVALID";
    const std::unique_ptr<UTIL::IGID_CONVERTER> converter(database.create_converter());
    converter->decode_gid64(gid.get_value());
    return printed(*converter);
}

}  // namespace

// The expectations report a failure without ending the function, so the caller gets a copy even
// then. The caller owns it.
std::unique_ptr<VEK::ITRANSLATE_BUILDER> ROUTED::read_back(int format) const {
    std::stringstream stream;
    EXPECT_TRUE(m_translate->write(stream, format));
    std::unique_ptr<VEK::ITRANSLATE_BUILDER> copy(dynamic_cast<VEK::ITRANSLATE_BUILDER*>(vek_create_translate()));
    EXPECT_TRUE(copy->read(stream, format));
    return copy;
}

// Describes the database as lines of text, so that the answers of two databases can be compared.
// First comes a line for each recorded gid, then one for each traced CRF edge. Edges that touch a
// HIPI node are left out, since add_node() records no gid for those.
TEXTS ROUTED::answers(const VEK::ITRANSLATE_BUILDER& database) const {
    TEXTS lines;
    for (const auto& [name, fields] : m_gids) {
        const UTIL::GID64 gid = gid_in(database, fields);
        UTIL::NODE cached = UTIL::INVALID_NODE;
        UTIL::NODE driver = UTIL::INVALID_NODE;
        const bool is_known = database.get_nodemap()->get_nodes(&cached, &driver, gid);
        lines.push_back(absl::StrFormat("%s %s %d %d %d %s %s", name, text_in(database, gid), is_known, cached, driver,
                                        text_in(database, database.get_nodemap()->get_gid(cached)),
                                        text_in(database, database.get_nodemap()->get_gid(driver))));
    }
    for (const std::string& edge : crf) {
        const size_t arrow = edge.find(" -> ");
        if (arrow == std::string::npos) continue;
        const std::string from = edge.substr(0, arrow);
        // Skips the four characters of " -> ": in "a -> b" the arrow is at 1 and the second name
        // at 5.
        const std::string to = edge.substr(arrow + 4);
        if (m_gids.count(from) != 0 && m_gids.count(to) != 0) lines.push_back(edge + ": " + split(database, from, to));
    }
    return lines;
}

// Gives the driver as instance path and input port, such as /a/m:in0, or "none" if the splitter
// finds no split.
std::string ROUTED::split(const VEK::ITRANSLATE_BUILDER& database, const std::string& from,
                          const std::string& to) const {
    const std::unique_ptr<VEK::ITRANSLATE::IGID_SPLITTER> splitter(database.create_gid_splitter());
    const auto gid_of = [&](const std::string& node) { return gid_in(database, m_gids.at(node)); };
    if (!splitter->split(gid_of(from), gid_of(to))) return "none";

    const UTIL::HPATH path = UTIL::path_to(*database.get_hierarchy(), splitter->get_driver_node());
    const H2V_IMODULE* module = get_build().rtl_graph->get_top_module();
    std::string text;
    for (int step = 0; step < path.get_n_instances(); ++step) {
        // The path holds instance numbers that count within one module, so `module` has to go down
        // a level at each step. The names come from the RTL graph of this build, even if
        // `database` is a copy.
        const H2V_IINSTANCE* instance = module->get_instance(static_cast<int>(path.get_instance(step)));
        text += "/" + instance->get_name().str();
        module = instance->get_module();
    }
    return text + ":" + printed(splitter->get_input_port().get_name());
}

}  // namespace TESTING
