/*
 * Describes stock cells for a netlist writer, loads graph and annotation files, and resolves
 * textual paths to parts of the loaded graph. Lookups rest on two steps: root_of picks the
 * starting module, and instances walks down from it; port, instance, pin and trace build on these.
 * A lookup that comes back null ends in std::invalid_argument through found. Trace hits and fan
 * ends are turned back into texts of the same form as the paths.
 */
#include "support/netlist.h"

#include <sstream>
#include <stdexcept>

#include <absl/strings/str_split.h>

#include "h2v/h2v_api_impl.h"

namespace TESTING {
namespace {

// Lets callers use a lookup's result unchecked: a null becomes an exception that names the path.
template <class ELEMENT>
ELEMENT* found(ELEMENT* element, const std::string& path) {
    if (element == nullptr) throw std::invalid_argument("nothing is at " + path);
    return element;
}

}  // namespace

// is_new records the name on the first call, so the module is described once and later calls only
// return its name. The other stock cells rely on the same check.
std::string CIRCUIT::inverter() {
    if (is_new("inverter")) module("inverter").primitive(H2V_PRIMITIVE_INV).input("in").output("out");
    return "inverter";
}

std::string CIRCUIT::buffer() {
    if (is_new("buffer")) module("buffer").primitive(H2V_PRIMITIVE_BUF).input("in").output("out");
    return "buffer";
}

std::string CIRCUIT::tri_state() {
    if (is_new("tri_state")) module("tri_state").primitive(H2V_PRIMITIVE_TRI).input("in").input("enable").output("out");
    return "tri_state";
}

std::string CIRCUIT::atom() {
    if (is_new("atom")) {
        module("atom")
            .input("in", routing_element(PB::MUX_DESCRIPTION::ATOM_INPUT))
            .output("out", routing_element(PB::MUX_DESCRIPTION::ATOM_OUTPUT));
    }
    return "atom";
}

std::string CIRCUIT::feedthrough() {
    if (is_new("feedthrough")) module("feedthrough").input("in").output("out").connect("out", "in");
    return "feedthrough";
}

// The type goes into the name, so H with 2 inputs gives "H_mux2" and other types or widths get
// modules of their own.
std::string CIRCUIT::mux(int n_inputs, PB::MUX_DESCRIPTION::MUXTYPE type) {
    return mux_cell(PB::MUX_DESCRIPTION::MUXTYPE_Name(type) + "_mux", n_inputs, mux_desc(type));
}

std::string CIRCUIT::first_stage_mux(int n_inputs) {
    return mux_cell("first_stage_mux", n_inputs, first_stage());
}

std::string CIRCUIT::generic_mux(int n_inputs) {
    PB::ZORD_MODULE::MUX_DESC description;
    description.set_is_template(false);
    return mux_cell("generic_mux", n_inputs, description);
}

// The name is the only key, so each description needs its own `kind`: a repeated kind and width
// returns the existing cell and ignores `description`.
std::string CIRCUIT::mux_cell(const std::string& kind, int n_inputs, const PB::ZORD_MODULE::MUX_DESC& description) {
    const std::string name = kind + std::to_string(n_inputs);
    if (!is_new(name)) return name;
    MODULE& cell = module(name).mux(description).output("out");
    for (int i = 0; i < n_inputs; ++i) {
        const std::string input = "in" + std::to_string(i);
        cell.input(input).path(input, "out");
    }
    return name;
}

PB::ZORD_MODULE::MUX_DESC first_stage() {
    PB::ZORD_MODULE::MUX_DESC description;
    description.set_is_template(true);
    description.set_is_first_stage(true);
    return description;
}

PB::ZORD_INSTANCE described(PB::ZORD_MODULE::MUX_DESC description) {
    PB::ZORD_INSTANCE record;
    *record.mutable_mux_desc() = std::move(description);
    return record;
}

// The annotations are created on the graph only after it has been read. The class declares m_graph
// first, so the annotations are also destroyed before the graph.
NETLIST::NETLIST(const std::string& graph_file, const std::string& annotation_file)
    : m_graph(std::make_unique<H2V_GRAPH>()) {
    H2V_TARNELO api;
    std::istringstream graph_in(graph_file), annotations_in(annotation_file);
    if (!api.read_graph(graph(), graph_in, TARNELO_API::FORMAT_PB)) throw std::invalid_argument("bad graph file");
    m_annotations = std::make_unique<H2V_ANNSS>(graph());
    if (!api.read_annotations(annotations(), annotations_in, TARNELO_API::FORMAT_PB)) {
        throw std::invalid_argument("bad annotation file");
    }
}

H2V_MODULE* NETLIST::module(const std::string& name) const {
    return found(m_graph->lookup_module(symbol(name)), name);
}

// The name ends at the first slash or colon: "box/b:p" gives the module box, while "/a/b:p" and
// ":p" give an empty name and thus the top module.
H2V_MODULE* NETLIST::root_of(const std::string& path) const {
    const std::string name = path.substr(0, path.find_first_of("/:"));
    return name.empty() ? m_graph->get_top_module() : module(name);
}

H2V_INSTANCES NETLIST::instances(const std::string& path) const {
    // With the port cut off, "/a/b:p" splits into "", "a" and "b". The first piece is root_of's
    // business, so the walk starts at 1; ":p" leaves one piece and hence no instances.
    const TEXTS steps = absl::StrSplit(path.substr(0, path.find(':')), '/');
    H2V_INSTANCES result;
    const H2V_IMODULE* parent = root_of(path);
    for (size_t step = 1; step < steps.size(); ++step) {
        parent = result.emplace_back(found(parent->lookup_instance(symbol(steps[step])), path))->get_module();
    }
    return result;
}

H2V_INSTANCE* NETLIST::instance(const std::string& path) const {
    const H2V_INSTANCES steps = instances(path);
    // A path without instances, such as ":p" or "box", has no last step and throws.
    return found(steps.empty() ? nullptr : own(steps.back()), path);
}

H2V_PORT* NETLIST::port(const std::string& path) const {
    const H2V_INSTANCES steps = instances(path);
    const H2V_MODULE* owner = steps.empty() ? root_of(path) : own(steps.back()->get_module());
    // Without a colon, find gives npos, and adding 1 wraps to 0, so the whole path is taken as the
    // port name.
    return found(owner->lookup_port(symbol(path.substr(path.find(':') + 1))), path);
}

// One path is resolved twice, to its last instance and to the port of that instance's master; the
// pin is where the two meet. A port of the starting module itself has no instance and throws.
H2V_PORT_REF* NETLIST::pin(const std::string& path) const {
    return found(instance(path)->lookup_portref(port(path)), path);
}

TEXTS NETLIST::trace(TRN_RTL_ITRACE& tracer, H2V_FLOW flow, const std::string& path) const {
    H2V_PORT* start = port(path);
    // The caller's tracer may still hold an earlier trace, so it is reset before it gets the
    // instances that lead to the start port.
    tracer.reset();
    tracer.set_instances(instances(path));
    // An input traced for its drivers goes up into the parent, an output down into its own module.
    // For loads the two directions swap.
    if (flow == FAN_IN) {
        leads_out(flow, start) ? tracer.trace_up_input(start) : tracer.trace_down_output(start);
    } else {
        leads_out(flow, start) ? tracer.trace_up_output(start) : tracer.trace_down_input(start);
    }
    return texts_of(tracer.get_res());
}

// Without instances the text is ":p", or empty if there is no port either.
std::string text_of(H2V_INSTANCE_SPAN instances, const H2V_IPORT* port) {
    std::string text;
    for (const H2V_IINSTANCE* instance : instances) text += '/' + instance->get_name().str();
    return port != nullptr ? text + ':' + port->get_name().str() : text;
}

TEXTS texts_of(const TRN_HITS& hits) {
    TEXTS texts;
    for (const TRN_TRACE_RES& hit : hits) {
        // A hit may have both flags, and tests must then expect them in this order: "/a:p inverted
        // first-stage".
        texts.push_back(text_of(hit.m_instances, hit.m_port) + (hit.m_inverted ? " inverted" : "") +
                        (hit.m_first_stage_mux ? " first-stage" : ""));
    }
    return texts;
}

TEXTS texts_of(const H2V_FAN& fan) {
    TEXTS texts;
    for (const H2V_FAN_END& end : fan.ends()) {
        // A fan end names at most one instance, so its text has at most one step.
        texts.push_back(end.instance != nullptr ? text_of({end.instance}, end.port) : text_of({}, end.port));
    }
    return texts;
}

}  // namespace TESTING
