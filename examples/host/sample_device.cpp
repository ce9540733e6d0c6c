#include "sample_device.h"

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "netlist_writer.h"

namespace {

using MODULE = NETLIST_WRITER::MODULE;
using PINS = NETLIST_WRITER::PINS;
using TYPE = PB::MUX_DESCRIPTION;

constexpr int LUT_INPUTS = 4;
constexpr int MUX_INPUTS = 4;
constexpr std::array<int, 2> WIRE_LENGTHS = {2, 4};
constexpr int PHYSICAL_TILE_WIDTH = 30;
constexpr int PHYSICAL_TILE_HEIGHT = 20;

/// A place on the grid, or a distance or an extent, in tiles.
struct XY {
    int x;
    int y;
};

XY operator+(XY a, XY b) {
    return {a.x + b.x, a.y + b.y};
}

XY operator-(XY a, XY b) {
    return {a.x - b.x, a.y - b.y};
}

bool contains(XY extent, XY place) {
    return place.x >= 0 && place.x < extent.x && place.y >= 0 && place.y < extent.y;
}

/// Every place within an extent, row by row.
std::vector<XY> places(XY extent) {
    std::vector<XY> all;
    for (int y = 0; y < extent.y; ++y) {
        for (int x = 0; x < extent.x; ++x) all.push_back({x, y});
    }
    return all;
}

std::string at(const std::string& name, XY place) {
    return name + "_x" + std::to_string(place.x) + "_y" + std::to_string(place.y);
}

std::string numbered(const std::string& name, int number) {
    return name + std::to_string(number);
}

/// A direction in which wires run.
struct HEADING {
    const char* name;
    XY step;
    TYPE::MUXTYPE type;
    PB::ZORD_NET::DIRECTION direction;
};

/// Anticlockwise, so that the next one is a left turn.
constexpr std::array<HEADING, 4> HEADINGS = {{{"east", {1, 0}, TYPE::H, PB::ZORD_NET::RIGHT},
                                              {"north", {0, 1}, TYPE::V, PB::ZORD_NET::UP},
                                              {"west", {-1, 0}, TYPE::H, PB::ZORD_NET::LEFT},
                                              {"south", {0, -1}, TYPE::V, PB::ZORD_NET::DOWN}}};
constexpr int N_HEADINGS = static_cast<int>(HEADINGS.size());

/// A signal between tiles: a tile's output `name` is the input `arriving(name)` of the tile that is `reach` away.
struct LINK {
    std::string name;
    XY reach;
};

/// A link that enters or leaves a sector, and where its driver is, seen from the sector's first tile.
struct CROSSING {
    std::string link;
    XY driver;
};

std::string arriving(const std::string& link) {
    return link + "_in";
}

std::string wire_mux(const HEADING& heading, int length) {
    return numbered(heading.name, length) + "_mux";
}

/// The ports of a logic block, which are the same in both graphs.
void add_logic_ports(MODULE& logic, int cells) {
    int n_ports = 0;
    const auto next_port = [&] { return routing_element(TYPE::BLOCK_PORT, n_ports++); };
    for (int input = 0; input < cells * LUT_INPUTS; ++input) logic.input(numbered("data", input), next_port());
    for (int cell = 0; cell < cells; ++cell) logic.output(numbered("result", cell), next_port());
    logic.input("clock", next_port());

    const int carry_out_index = n_ports;
    logic.output("carry", next_port());
    PB::ZORD_APORT carry_in = next_port();
    carry_in.set_spare_row_flyover_out(carry_out_index);
    logic.input(arriving("carry"), carry_in);
}

MODULE& add_logic_block(NETLIST_WRITER& netlist, const std::string& name, int cells) {
    MODULE& logic = netlist.module(name).block("LOGIC");
    logic.record().set_phys_width(PHYSICAL_TILE_WIDTH);
    logic.record().set_phys_height(PHYSICAL_TILE_HEIGHT);
    add_logic_ports(logic, cells);
    return logic;
}

void add_atom(NETLIST_WRITER& blc, const std::string& name, const std::vector<std::string>& inputs,
              const std::vector<std::string>& outputs) {
    MODULE& atom = blc.module(name).logical(name);
    int index = 0;
    for (const std::string& input : inputs) atom.input(input, routing_element(TYPE::ATOM_INPUT, index++));
    for (const std::string& output : outputs) atom.output(output, routing_element(TYPE::ATOM_OUTPUT, index++));
}

/// The inside of a logic block. Each cell's result is that of its look-up table, directly or through its flip-flop.
void describe_blocks(NETLIST_WRITER& blc, int cells) {
    MODULE& logic = add_logic_block(blc, "LOGIC", cells);
    for (int cell = 0; cell < cells; ++cell) {
        const std::string direct = numbered("direct", cell);
        const std::string stored = numbered("stored", cell);
        PINS lut = {{"cin", cell == 0 ? arriving("carry") : numbered("ripple", cell)},
                    {"cout", cell == cells - 1 ? "carry" : numbered("ripple", cell + 1)},
                    {"f", direct}};
        for (int input = 0; input < LUT_INPUTS; ++input) {
            lut.emplace_back(numbered("i", input), numbered("data", cell * LUT_INPUTS + input));
        }
        const PB::ZORD_INSTANCE slot = offset(0, 0, cell);
        logic.add(numbered("lut", cell), "LUT", lut, slot)
            .add(numbered("flop", cell), "FLOP", {{"d", direct}, {"clock", "clock"}, {"q", stored}}, slot)
            .add(numbered("bypass", cell), "BYPASS",
                 {{"in0", direct}, {"in1", stored}, {"out", numbered("result", cell)}}, slot);
    }

    add_atom(blc, "LUT", {"i0", "i1", "i2", "i3", "cin"}, {"f", "cout"});
    add_atom(blc, "FLOP", {"d", "clock"}, {"q"});
    // A mux inside a block needs no paths: every input reaches port 0, which must be its output.
    blc.module("BYPASS")
        .level(PB::ZORD_MODULE::PRIM_MUX)
        .output("out", routing_element(TYPE::BLC_INTERNAL_RE))
        .input("in0")
        .input("in1");
}

/// Describes the routing: chip, sectors, tiles, switch boxes and muxes.
class FABRIC {
public:
    FABRIC(NETLIST_WRITER& rtl, const SAMPLE_SHAPE& shape) : m_rtl(rtl), m_shape(shape) {
        for (int heading = 0; heading < N_HEADINGS; ++heading) {
            for (int track = 0; track < shape.tracks; ++track) {
                const XY step = HEADINGS[heading].step;
                m_links.push_back({wire(heading, track), {step.x * length(track), step.y * length(track)}});
            }
        }
        m_links.push_back({"carry", {0, 1}});
    }

    void describe() {
        MODULE& chip =
            m_rtl.module("chip").level(PB::ZORD_MODULE::DEVICE).logical("CHIP", "-", m_shape.columns, m_shape.rows);
        add_muxes();
        add_logic_block(m_rtl, "logic_block", m_shape.cells);

        const int size = m_shape.sector_size;
        for (int y = 0; y < m_shape.rows; y += size) {
            for (int x = 0; x < m_shape.columns; x += size) {
                add_sector(chip, {x, y}, {std::min(size, m_shape.columns - x), std::min(size, m_shape.rows - y)});
            }
        }
    }

private:
    /// Headings and tracks wrap round.
    std::string wire(int heading, int track) const {
        return numbered(HEADINGS[heading % N_HEADINGS].name, track % m_shape.tracks);
    }

    static int length(int track) { return WIRE_LENGTHS[track % WIRE_LENGTHS.size()]; }

    /// True the first time that a module is asked for.
    bool is_new(const std::string& module) { return m_described.insert(module).second; }

    /// A mux of two stages: one of two pairs picks an input, and the last stage picks a pair.
    MODULE& add_mux(const std::string& name, const PB::ZORD_MODULE::MUX_DESC& description) {
        MODULE& mux = m_rtl.module(name).mux(description).output("out");
        for (int input = 0; input < MUX_INPUTS; ++input) {
            const std::string port = numbered("in", input);
            mux.input(port).path(
                port, "out",
                {{numbered("front/pair", input / 2), numbered("in", input % 2)}, {"back", numbered("in", input / 2)}});
        }
        return mux;
    }

    void add_muxes() {
        for (const HEADING& heading : HEADINGS) {
            for (const int length : WIRE_LENGTHS) {
                add_mux(wire_mux(heading, length), mux_desc(heading.type, length, heading.direction));
            }
        }
        // These two drive one block port each and nothing else, so they share its node instead of having their own.
        add_mux("local_mux", mux_desc(TYPE::LEIM));
        PB::ZORD_MODULE::MUX_DESC latched = mux_desc(TYPE::GLOBAL_LOCAL_SEL);
        latched.set_hipi_mux_type(TYPE::HIPI_LATCH);
        add_mux("clock_mux", latched).input("latch").hipi_path("latch", "out");
    }

    /// The pins of a mux that drives `net` with an arriving wire of any heading.
    PINS local_pins(const std::string& net, int first_track) const {
        PINS pins = {{"out", net}};
        for (int heading = 0; heading < N_HEADINGS; ++heading) {
            pins.emplace_back(numbered("in", heading), arriving(wire(heading, first_track + heading)));
        }
        return pins;
    }

    /// Returns the pins that join the box's ports to the nets of the same names.
    PINS add_switch_box(const std::string& name) {
        MODULE& box = m_rtl.module(name).routing();
        PINS pins;
        const auto on_own_net = [&](const std::string& port) { return pins.emplace_back(port, port).first; };

        for (int heading = 0; heading < N_HEADINGS; ++heading) {
            for (int track = 0; track < m_shape.tracks; ++track) {
                // A signal goes straight on, turns and changes track, or comes from the logic block.
                const std::string driven = wire(heading, track);
                box.input(on_own_net(arriving(driven))).output(on_own_net(driven));
                box.add("drive_" + driven, wire_mux(HEADINGS[heading], length(track)),
                        {{"out", driven},
                         {"in0", arriving(driven)},
                         {"in1", arriving(wire(heading + 1, track + 1))},
                         {"in2", arriving(wire(heading + N_HEADINGS - 1, track + 1))},
                         {"in3", numbered("result", (heading + track) % m_shape.cells)}});
            }
        }

        for (int cell = 0; cell < m_shape.cells; ++cell) box.input(on_own_net(numbered("result", cell)));
        for (int input = 0; input < m_shape.cells * LUT_INPUTS; ++input) {
            const std::string data = numbered("data", input);
            box.output(on_own_net(data)).add("drive_" + data, "local_mux", local_pins(data, input));
        }

        PINS clock = local_pins("clock", 0);
        clock.emplace_back("latch", "result0");
        box.output(on_own_net("clock")).add("drive_clock", "clock_mux", clock);
        return pins;
    }

    /// The name of the module for the tile at `place` on the chip.
    std::string tile_module(XY place) {
        std::string name = m_shape.flat ? at("tile", place) : "tile";
        if (!is_new(name)) return name;

        MODULE& tile = m_rtl.module(name);
        for (const LINK& link : m_links) tile.input(arriving(link.name)).output(link.name);

        const std::string box = name + "_switch_box";
        tile.add("switch", box, add_switch_box(box));

        PINS logic;
        const auto join = [&](const std::string& net) { logic.emplace_back(net, net); };
        for (int input = 0; input < m_shape.cells * LUT_INPUTS; ++input) join(numbered("data", input));
        for (int cell = 0; cell < m_shape.cells; ++cell) join(numbered("result", cell));
        join("clock");
        join("carry");
        join(arriving("carry"));
        tile.add("logic", "logic_block", logic);
        return name;
    }

    /// One for each port of a sector.
    std::vector<CROSSING> crossings(XY extent) const {
        std::vector<CROSSING> found;
        for (const XY place : places(extent)) {
            for (const LINK& link : m_links) {
                if (!contains(extent, place - link.reach)) found.push_back({link.name, place - link.reach});
                if (!contains(extent, place + link.reach)) found.push_back({link.name, place});
            }
        }
        return found;
    }

    /// The name of the module for the sector at `origin`. In it, as on the chip, a net is named after its link and the
    /// place of the tile that drives it, which may lie outside.
    std::string sector_module(XY origin, XY extent) {
        std::string name =
            m_shape.flat ? at("sector", origin) : numbered("sector_", extent.x) + numbered("_by_", extent.y);
        if (!is_new(name)) return name;

        MODULE& sector = m_rtl.module(name).level(PB::ZORD_MODULE::SECTOR);
        for (const auto& [link, driver] : crossings(extent)) {
            contains(extent, driver) ? sector.output(at(link, driver)) : sector.input(at(link, driver));
        }
        for (const XY place : places(extent)) {
            PINS pins;
            for (const LINK& link : m_links) {
                pins.emplace_back(arriving(link.name), at(link.name, place - link.reach));
                pins.emplace_back(link.name, at(link.name, place));
            }
            sector.add(at("tile", place), tile_module(origin + place), pins);
        }
        return name;
    }

    void add_sector(MODULE& chip, XY origin, XY extent) {
        PINS pins;
        for (const auto& [link, driver] : crossings(extent)) {
            pins.emplace_back(at(link, driver), at(link, origin + driver));
        }
        const std::string instance = at("sector", origin);
        chip.add(instance, sector_module(origin, extent), pins);
        for (const XY place : places(extent)) place_tile(instance + "/" + at("tile", place), origin + place);
    }

    void place_tile(const std::string& path, XY place) {
        const bool is_spare = m_shape.rows >= 3 && place.y == m_shape.rows / 2;
        for (const std::string block : {"switch", "logic"}) {
            PB::ZORD_FLAT_INSTANCE flat_instance = placement(place.x, place.y, is_spare);
            flat_instance.set_uid(at(block, place));
            flat_instance.mutable_physical_position()->set_x(static_cast<float>(place.x * PHYSICAL_TILE_WIDTH));
            flat_instance.mutable_physical_position()->set_y(static_cast<float>(place.y * PHYSICAL_TILE_HEIGHT));
            m_rtl.place(path + "/" + block, flat_instance);
        }
    }

    NETLIST_WRITER& m_rtl;
    SAMPLE_SHAPE m_shape;
    std::vector<LINK> m_links;
    std::set<std::string> m_described;
};

}  // namespace

DEVICE make_sample_device(const SAMPLE_SHAPE& shape) {
    if (std::min({shape.columns, shape.rows, shape.sector_size, shape.tracks, shape.cells}) < 1) {
        throw std::invalid_argument("every number of a sample device's shape must be at least 1");
    }
    NETLIST_WRITER rtl;
    FABRIC(rtl, shape).describe();
    NETLIST_WRITER blc;
    describe_blocks(blc, shape.cells);
    return write_device(rtl, blc);
}
