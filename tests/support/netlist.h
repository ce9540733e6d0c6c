#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "h2v/h2v_annss.h"
#include "h2v/h2v_graph.h"
#include "h2v/h2v_graph_trace.h"
#include "netlist_writer.h"

/// Write a circuit down by names, load it, and talk about its parts in texts:
///
///     CIRCUIT circuit;
///     circuit.top().add("src", circuit.atom(), {{"out", "a"}})
///                  .add("inv", circuit.inverter(), {{"in", "a"}, {"out", "b"}})
///                  .add("dst", circuit.mux(2), {{"in0", "b"}});
///     const NETLIST netlist(circuit);
///     EXPECT_THAT(netlist.drivers(*trn_create_rtl_tracer(netlist.annotations()), "/dst:in0"),
///                 ElementsAre("/src:out inverted"));
///
/// All symbol tables are cleared after each test, so neither a netlist nor a symbol may be kept for the next.

namespace TESTING {

using TEXTS = std::vector<std::string>;

/// A netlist writer with stock cells. Each gives the name of its module, which it describes when it is first asked.
class CIRCUIT : public NETLIST_WRITER {
public:
    explicit CIRCUIT(const std::string& top = "top") : m_top(module(top)) {}

    MODULE& top() { return m_top; }

    /// Primitives with the ports "in" and "out"; the tri-state driver has "enable" between them.
    std::string inverter();
    std::string buffer();
    std::string tri_state();

    /// "in" and "out" are routing elements, with nothing between them.
    std::string atom();
    /// Not a primitive: "in" and "out" lie on one net.
    std::string feedthrough();

    /// The ports "out", "in0", "in1" and so on, and a path from each input.
    std::string mux(int n_inputs, PB::MUX_DESCRIPTION::MUXTYPE type = PB::MUX_DESCRIPTION::H);
    std::string first_stage_mux(int n_inputs);
    /// Its description is no template: give each instance the record `described(...)`.
    std::string generic_mux(int n_inputs);

private:
    bool is_new(const std::string& cell) { return m_cells.insert(cell).second; }
    std::string mux_cell(const std::string& name, int n_inputs, const PB::ZORD_MODULE::MUX_DESC& description);

    MODULE& m_top;
    std::set<std::string> m_cells;
};

/// The description of a mux that only leads on to another.
PB::ZORD_MODULE::MUX_DESC first_stage();
/// The record of a mux instance that describes itself.
PB::ZORD_INSTANCE described(PB::ZORD_MODULE::MUX_DESC description);

/// A graph with its annotations, read from a writer's files.
///
/// A path such as "/a/b:p" leads from the top module through the instances a and b to the port p of b's master; ":p"
/// is a port of the top module. "box/b:p" and "box:p" start at the module box instead. A name that means nothing throws
/// std::invalid_argument.
class NETLIST {
public:
    using FANOUT = NETLIST_WRITER::FANOUT;

    explicit NETLIST(const NETLIST_WRITER& writer, FANOUT fanout = FANOUT::OMITTED)
        : NETLIST(writer.graph(fanout), writer.annotations()) {}
    NETLIST(const std::string& graph_file, const std::string& annotation_file);

    H2V_GRAPH* graph() const { return m_graph.get(); }
    H2V_ANNSS* annotations() const { return m_annotations.get(); }
    H2V_ZORD_VIEW& zord() const { return m_annotations->get_zord(); }

    /// Fills the fan lists, which the list tracers need.
    void populate() const { m_graph->populate_fanin_fanout(annotations()); }

    /// Enters the name if it is new.
    UTIL::SYM symbol(const std::string& name) const { return m_graph->get_symbol_table()->add(name); }
    H2V_MODULE* module(const std::string& name) const;
    /// These two ignore a port at the end of the path.
    H2V_INSTANCES instances(const std::string& path) const;
    H2V_INSTANCE* instance(const std::string& path) const;
    H2V_PORT* port(const std::string& path) const;
    H2V_PORT_REF* pin(const std::string& path) const;

    /// The hits of a whole trace to what drives a port, or to what it drives. It starts outside the port's module where
    /// the port's direction allows that, and otherwise inside.
    TEXTS drivers(TRN_RTL_ITRACE& tracer, const std::string& path) const { return trace(tracer, FAN_IN, path); }
    TEXTS loads(TRN_RTL_ITRACE& tracer, const std::string& path) const { return trace(tracer, FAN_OUT, path); }

private:
    H2V_MODULE* root_of(const std::string& path) const;
    TEXTS trace(TRN_RTL_ITRACE& tracer, H2V_FLOW flow, const std::string& path) const;

    std::unique_ptr<H2V_GRAPH> m_graph;
    std::unique_ptr<H2V_ANNSS> m_annotations;
};

/// "/a/b", or with a port "/a/b:p".
std::string text_of(H2V_INSTANCE_SPAN instances, const H2V_IPORT* port = nullptr);
/// Each path is followed by " inverted" and " first-stage" where the hit has that flag.
TEXTS texts_of(const TRN_HITS& hits);
/// ":p" for a port of the module itself, "/a:p" for a pin.
TEXTS texts_of(const H2V_FAN& fan);

}  // namespace TESTING
