// A whole build from a device whose files agree with each other, but whose shape and wiring the input chooses. Damaged
// files seldom get as far as a new hierarchy; these inputs nearly always reach the tracers and the edge cache.

#include <algorithm>
#include <array>
#include <map>
#include <sstream>

#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>
#include <fuzzer/FuzzedDataProvider.h>

#include "harness/build.h"
#include "netlist_writer.h"
#include "split.h"

namespace {

using MODULE = NETLIST_WRITER::MODULE;
using TYPE = PB::MUX_DESCRIPTION;

constexpr uint32_t INVERTER = 5;
constexpr int MAX_OCCURRENCES = 150;
// Each fork that joins again doubles the routes of a trace, and each route gives an edge of its own. A module lets a
// signal through by at most this many routes, so that the routes of a trace grow with the depth of the hierarchy
// and not with its size.
constexpr uint64_t MAX_ROUTES_THROUGH = 4;
constexpr int GRID_COLUMNS = 4;

/// What it takes to instantiate a module.
struct PART {
    std::string name;
    std::vector<std::string> sinks;
    std::vector<std::string> drivers;
    /// The paths to what must be placed in it; the empty path stands for the part itself.
    std::vector<std::string> placed = {};
    /// Whether its outputs can come back to its inputs without making a loop.
    bool ends_routes = false;
    int n_occurrences = 1;
    /// The most routes by which a signal passes from its sinks to one of its drivers.
    uint64_t n_routes = 1;
};

using PARTS = std::vector<PART>;

/// What is likely to get a device refused. Each is allowed in only some of them, or hardly any would build.
enum ODDITY { FEEDBACK, INOUTS, SHARED_NETS, FORCED_MERGES, NESTED_BLOCKS, NESTED_SECTORS, N_ODDITIES };

class DESIGNER {
public:
    DESIGNER(const uint8_t* data, size_t size) : m_choices(data, size) {
        for (bool& is_allowed : m_allowed) is_allowed = one_in(4);
    }

    DEVICE design() {
        m_rtl.module("chip").logical("CHIP");
        m_rtl.module("inverter").primitive(INVERTER).input("a").output("o");
        const PART inverter{"inverter", {"a"}, {"o"}};

        PARTS inside_boxes{inverter};
        for (int i = between(1, 3); i > 0; --i) inside_boxes.push_back(add_mux(absl::StrCat("mux", i)));
        for (int i = between(0, 2); i > 0; --i) {
            inside_boxes.push_back(add_composite(absl::StrCat("group", i), inside_boxes));
        }

        PARTS around_boxes{inverter, add_logic_block()};
        for (int i = between(1, 2); i > 0; --i) {
            around_boxes.push_back(add_box(absl::StrCat("box", i), inside_boxes));
            if (happens(NESTED_BLOCKS)) inside_boxes.push_back(pick(around_boxes));
        }
        for (int i = between(0, 3); i > 0; --i) {
            around_boxes.push_back(add_composite(absl::StrCat("region", i), around_boxes));
            if (i == 2 || happens(NESTED_SECTORS))
                m_rtl.module(around_boxes.back().name).level(PB::ZORD_MODULE::SECTOR);
            if (one_in(8)) around_boxes.back().placed.emplace_back();
        }

        int cell = 0;
        for (const std::string& path : add_composite("chip", around_boxes).placed) {
            m_rtl.place(path.substr(1), placement(cell % GRID_COLUMNS, cell / GRID_COLUMNS, one_in(6)));
            ++cell;
        }
        // The grid ends with the last logic block, so one lies beyond all else.
        m_rtl.module("chip").add("corner", "logic");
        m_rtl.place("corner", placement(GRID_COLUMNS, cell / GRID_COLUMNS));
        return write_device(m_rtl, m_blc);
    }

private:
    int between(int low, int high) { return m_choices.ConsumeIntegralInRange(low, high); }
    /// False once the input is used up.
    bool one_in(int n) { return between(1, n) == n; }

    bool happens(ODDITY oddity) { return m_allowed[oddity] && one_in(8); }

    /// Favours the later items, and takes the last once the input is used up.
    template <class ITEM>
    const ITEM& pick(const std::vector<ITEM>& items) {
        const int size = static_cast<int>(items.size());
        return items[size - between(1, one_in(2) ? size : std::min(size, 3))];
    }

    PART add_mux(const std::string& name) {
        PB::ZORD_MODULE::MUX_DESC description = mux_desc(TYPE::H, 2);
        description.set_is_first_stage(one_in(4));
        const bool has_hipi = one_in(4);
        if (has_hipi) description.set_hipi_mux_type(TYPE::HIPI_LATCH);
        PB::ZORD_APORT output;
        if (happens(FORCED_MERGES)) output.set_merge_type(PB::ZORD_APORT::MERGE);

        PART part{name, {"a", "b"}, {"o"}};
        part.ends_routes = !description.is_first_stage();
        MODULE& mux = m_rtl.module(name).mux(description).input("a").input("b");
        happens(INOUTS) ? mux.inout("o", output) : mux.output("o", output);
        mux.path("a", "o");
        has_hipi ? mux.hipi_path("b", "o") : mux.path("b", "o");
        if (one_in(4)) {
            part.drivers.push_back("p");
            mux.output("p").path(pick<std::string>({"o", "a"}), "p");
        }
        return part;
    }

    PART add_logic_block() {
        PB::ZORD_APORT flown_over = routing_element(TYPE::BLOCK_PORT, 1);
        flown_over.set_spare_row_flyover_out(0);
        PB::ZORD_APORT optional = routing_element(TYPE::BLOCK_PORT, 2);
        optional.set_is_route_type_normal(!one_in(8));
        for (MODULE* block : {&m_rtl.module("logic"), &m_blc.module("LOGIC")}) {
            block->block("LOGIC").output("o", routing_element(TYPE::BLOCK_PORT)).input("a", flown_over);
            block->input("b", optional);
        }
        m_blc.module("LOGIC").add("lut", "LUT", {{"a", "a"}, {"o", "o"}}, offset(0, 0, 0));
        m_blc.module("LUT").logical("LUT").input("a", routing_element(TYPE::ATOM_INPUT));
        m_blc.module("LUT").output("o", routing_element(TYPE::ATOM_OUTPUT));
        return {"logic", {"a", "b"}, {"o"}, {""}, true};
    }

    PART add_box(const std::string& name, const PARTS& parts) {
        m_rtl.module(name).routing();
        PART box = add_composite(name, parts, true);
        box.placed.emplace_back();
        return box;
    }

    PB::ZORD_APORT port_record(bool may_insert) {
        if (!may_insert || !one_in(5)) return {};
        PB::ZORD_APORT record = routing_element(TYPE::CLOCK_SEGMENT);
        record.set_is_inserted_re(true);
        return record;
    }

    PART add_composite(const std::string& name, const PARTS& parts, bool may_insert = false) {
        MODULE& module = m_rtl.module(name);
        PART composite{name, {}, {}};
        for (int i = between(1, 3); i > 0; --i) {
            const std::string& port = composite.sinks.emplace_back(absl::StrCat("i", i));
            const PB::ZORD_APORT record = port_record(may_insert);
            happens(INOUTS) ? module.inout(port, record) : module.input(port, record);
        }

        struct INSTANCE {
            const PART* part;
            std::vector<std::string> earlier_nets;
            NETLIST_WRITER::PINS pins;
        };
        std::vector<std::string> nets = composite.sinks;
        std::vector<INSTANCE> instances;
        for (int i = between(2, 5); i > 0; --i) {
            const PART& part = pick(parts);
            if (composite.n_occurrences + part.n_occurrences > MAX_OCCURRENCES) continue;
            composite.n_occurrences += part.n_occurrences;
            INSTANCE& instance = instances.emplace_back(INSTANCE{&part, nets, {}});
            for (const std::string& port : part.drivers) {
                const std::string net = happens(SHARED_NETS) ? pick(nets) : absl::StrCat("n", nets.size());
                instance.pins.emplace_back(port, nets.emplace_back(net));
            }
        }

        // The routes from the module's sinks, and from the drivers of parts that end them, to each net.
        std::map<std::string, uint64_t> routes;
        for (const std::string& sink : composite.sinks) routes[sink] = 1;
        int n_added = 0;
        for (auto& [part, earlier_nets, pins] : instances) {
            const size_t n_drivers = pins.size();
            uint64_t routes_in = 0;
            for (const std::string& port : part->sinks) {
                if (one_in(16)) continue;
                const std::string& net = pick(part->ends_routes || happens(FEEDBACK) ? nets : earlier_nets);
                // A trace from the sink of a part that ends routes starts with the routes of its net.
                const uint64_t n_through = part->ends_routes ? routes[net] : (routes_in + routes[net]) * part->n_routes;
                if (n_through > MAX_ROUTES_THROUGH) continue;
                if (!part->ends_routes) routes_in += routes[net];
                pins.emplace_back(port, net);
            }
            for (size_t pin = 0; pin < n_drivers; ++pin) {
                routes[pins[pin].second] += part->ends_routes ? 1 : routes_in * part->n_routes;
            }
            const std::string instance = absl::StrCat("u", n_added++);
            module.add(instance, part->name, pins);
            for (const std::string& path : part->placed) composite.placed.push_back("/" + instance + path);
        }

        for (int i = between(1, 3); i > 0; --i) {
            const std::string& port = composite.drivers.emplace_back(absl::StrCat("o", i));
            const std::string& net = pick(nets);
            composite.n_routes = std::max(composite.n_routes, routes[net]);
            module.output(port, port_record(may_insert)).connect(port, net);
        }
        return composite;
    }

    FuzzedDataProvider m_choices;
    std::array<bool, N_ODDITIES> m_allowed{};
    NETLIST_WRITER m_rtl;
    NETLIST_WRITER m_blc;
};

// Only the output of a mux is a wire here, so any traced edge into one passes through that mux.
void require_edges_into_wires_to_split(const HARNESS::BUILD_RESULT& built) {
    const HARNESS::OUTCOME outcome = HARNESS::attempt_alone([&] {
        const std::unique_ptr<VEK::ITRANSLATE> translate(vek_create_translate());
        std::istringstream in(built.database);
        translate->read(in, UTIL::ISERIALIZABLE::PB_BIN);
        EDGE_SPLITTER splitter(*translate);
        const std::vector<std::string>& gids = built.graph.nodes;
        for (const auto& [from, to, is_traced] : built.graph.edges[VEK::ROUTING_GRAPH::CRF]) {
            if (!is_traced || !absl::StartsWith(gids[to], "H2:")) continue;
            // A block inside another may land on a cell that is taken, and then shares its GIDs.
            if (std::count(gids.begin(), gids.end(), gids[from]) > 1) continue;
            const std::string line = splitter.split(gids[from], gids[to]);
            HARNESS::require(!absl::EndsWith(line, " none"), "an edge into a mux splits, but: " + line);
        }
        return true;
    });
    HARNESS::require(outcome.succeeded(), "splitting the edges of a build is no error, but: " + outcome.text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const DEVICE device = DESIGNER(data, size).design();
    HARNESS::BUILD_RESULT built;
    if (HARNESS::build(device, HARNESS::TRANSLATE::WITH, &built).succeeded()) {
        require_edges_into_wires_to_split(built);
    } else {
        HARNESS::build(device, HARNESS::TRANSLATE::WITHOUT);
    }
    return 0;
}
