#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <trnvek/pb/ann_zord.pb.h>
#include <trnvek/pb/graph.pb.h>

#include "device.h"

/// Takes an annotated netlist by names and gives its graph file and its annotation-set file:
///
///     NETLIST_WRITER rtl;
///     rtl.module("chip").logical("CHIP").add("box0", "box", {{"a", "net1"}, {"b", "net2"}});
///     rtl.module("box").routing().input("a").output("b").add("m", "wire", {{"in", "a"}, {"out", "b"}});
///     rtl.module("wire").mux(mux_desc(PB::MUX_DESCRIPTION::H)).input("in").output("out").path("in", "out");
///     rtl.place("box0", placement(0, 0));
///
/// A net exists by being named, and a port lies on the net of its own name. Modules may be used before they are
/// described. A name that turns out to mean nothing throws `std::invalid_argument`.
class NETLIST_WRITER {
public:
    /// The pins of an instance: a port of its module, and the net that it lies on.
    using PINS = std::vector<std::pair<std::string, std::string>>;
    /// What selects a path of a mux: an inner mux ("outer/inner"), and the value that it must take.
    using SETTINGS = std::vector<std::pair<std::string, std::string>>;

    class MODULE;

    /// Whether a graph file spells out what drives what. Stored edges follow single nets, not through primitives.
    enum class FANOUT { OMITTED, STORED };

    NETLIST_WRITER() = default;
    NETLIST_WRITER(const NETLIST_WRITER&) = delete;
    NETLIST_WRITER& operator=(const NETLIST_WRITER&) = delete;

    /// The module of this name, made if need be. The first is the top module. It lives as long as the writer.
    MODULE& module(const std::string& name);

    /// Annotates the occurrence that `path` leads to from the top module, such as "sector0/tile3/logic".
    void place(std::string path, PB::ZORD_FLAT_INSTANCE flat_instance);

    /// A symbol for use in this writer's annotation records.
    PB::SYMBOL symbol(const std::string& text);

    std::string graph(FANOUT fanout) const;
    std::string annotations() const;

private:
    /// A position in `NAMES`.
    using NAME = std::uint32_t;
    /// The position of each name among a module's ports, say.
    using INDEXES = std::unordered_map<NAME, std::uint32_t>;

    /// The string table of one file.
    class NAMES {
    public:
        NAMES() { add("<UNKNOWN>"); }

        NAME add(const std::string& text);
        /// The entry of `indexes` for a name; `kind` words the exception if there is none.
        std::uint32_t find(const INDEXES& indexes, NAME name, const char* kind) const;
        std::uint32_t find(const INDEXES& indexes, const std::string& text, const char* kind) const;
        const std::vector<std::string>& texts() const { return m_texts; }

    private:
        std::vector<std::string> m_texts;
        std::unordered_map<std::string, NAME> m_names;
    };

    class NUMBERING;

    std::uint32_t module_index(NAME name) const { return m_graph_names.find(m_module_indexes, name, "module"); }
    PB::ZORD_MODULE top_record() const;
    PB::ZORD_GRAPH graph_record() const;

    NAMES m_graph_names;
    NAMES m_annotation_names;
    std::vector<std::unique_ptr<MODULE>> m_modules;
    INDEXES m_module_indexes;
    std::uint32_t m_n_muxes = 0;
    std::vector<std::pair<std::string, PB::ZORD_FLAT_INSTANCE>> m_placements;
};

/// One module being described. Ports and instances are numbered in the order in which they are added.
class NETLIST_WRITER::MODULE {
public:
    MODULE(NETLIST_WRITER& writer, NAME name) : m_writer(writer), m_name(name) {}
    MODULE(const MODULE&) = delete;
    MODULE& operator=(const MODULE&) = delete;

    /// A routing element whose record has no logical name gets the port's own.
    MODULE& input(const std::string& name, PB::ZORD_APORT record = {});
    MODULE& output(const std::string& name, PB::ZORD_APORT record = {});
    MODULE& inout(const std::string& name, PB::ZORD_APORT record = {});

    /// Moves a port to another net: to that of an input, say, to wire the two straight through.
    MODULE& connect(const std::string& port, const std::string& net);

    /// Adds an instance of the module `master`.
    MODULE& add(const std::string& name, const std::string& master, const PINS& pins = {},
                PB::ZORD_INSTANCE record = {});

    /// See `PB::H2V::MODULE_DEF::primitive_type`.
    MODULE& primitive(std::uint32_t type);

    MODULE& level(PB::ZORD_MODULE::LEVEL level);
    /// Gives the module the names by which the floorplan knows it, and a size in columns and rows.
    MODULE& logical(const std::string& name, const std::string& implementation = "DEFAULT", int width = 1,
                    int height = 1);
    /// Makes it a top-level block. The BLC graph must have a block of the same name, and call its module so.
    MODULE& block(const std::string& logical_name, int width = 1, int height = 1);
    /// Makes it a top-level block that holds nothing but routing.
    MODULE& routing();

    /// Makes it a mux, with the next mux index.
    MODULE& mux(PB::ZORD_MODULE::MUX_DESC description);
    /// Adds a path between two ports that the mux has already, and marks them as primary.
    MODULE& path(const std::string& in, const std::string& out, const SETTINGS& settings = {});
    MODULE& hipi_path(const std::string& in, const std::string& out);

    /// For whatever the operations above do not set.
    PB::ZORD_MODULE& record() { return m_record; }

private:
    friend class NETLIST_WRITER;

    struct PORT {
        NAME name;
        PB::H2V::MPORT::DIRECTION direction;
        std::uint32_t net;
        PB::ZORD_APORT record;
    };
    struct PIN {
        NAME port;
        std::uint32_t net;
    };
    struct INSTANCE {
        NAME name;
        NAME master;
        std::vector<PIN> pins;
        PB::ZORD_INSTANCE record;
    };

    MODULE& add_port(const std::string& name, PB::H2V::MPORT::DIRECTION direction, PB::ZORD_APORT record);
    std::uint32_t port_index(const std::string& name) const;
    std::uint32_t net_index(const std::string& name);
    std::uint32_t subpath_index(const std::string& subpath);

    PB::H2V::MODULE_DEF definition() const;
    PB::H2V::MODULE_BODY body() const;
    void store_fanout(PB::H2V::MODULE_BODY& body) const;

    NETLIST_WRITER& m_writer;
    NAME m_name;
    std::uint32_t m_primitive_type = 0;
    PB::ZORD_MODULE m_record;
    std::vector<PORT> m_ports;
    std::vector<NAME> m_nets;
    std::vector<INSTANCE> m_instances;
    INDEXES m_port_indexes;
    INDEXES m_net_indexes;
    INDEXES m_instance_indexes;
    std::unordered_map<std::string, std::uint32_t> m_subpath_indexes;
};

/// The record of a port that is a routing element of normal route type.
PB::ZORD_APORT routing_element(PB::MUX_DESCRIPTION::MUXTYPE type, int index = 0);

/// The description of a mux whose instances all drive the same kind of wire.
PB::ZORD_MODULE::MUX_DESC mux_desc(PB::MUX_DESCRIPTION::MUXTYPE type, int length = 0,
                                   PB::ZORD_NET::DIRECTION direction = PB::ZORD_NET::NO_DIR);

/// The record of a BLC instance that lies at this offset within its parent.
PB::ZORD_INSTANCE offset(int x, int y, int index);

/// The annotation of an RTL occurrence at this place on the grid.
PB::ZORD_FLAT_INSTANCE placement(int column, int row, bool is_spare_row = false);

/// The files of both netlists, with fan-out where a build needs it.
DEVICE write_device(const NETLIST_WRITER& rtl, const NETLIST_WRITER& blc);
