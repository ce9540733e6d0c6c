#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include <trnvek/export.h>
#include <trnvek/h2v_annotations.h>
#include <trnvek/h2v_graph.h>
#include <trnvek/pb/mux.pb.h>
#include <trnvek/util_symbol.h>

/// A logical port of a BLC module. In the graph, a port of several bits is the ports "name[0]", "name[1]" and so on.
struct BLC_PORT_INFO {
    static constexpr int32_t NO_RE_INDEX = -1;

    /// A port of the RTL module, or some bits of a bus. The bits count only for a logical port that is a bus.
    struct ZRD_PORT {
        std::string m_name;
        int32_t m_first_bit = 0;
        int32_t m_n_bits = 1;
    };

    /// On a top-level IP block: what carries the port's bits in the RTL graph, in their order.
    std::vector<ZRD_PORT> m_zrd_ports;
    /// That of the first bit; bit i has this plus i, also when this is NO_RE_INDEX. A routing element that is given
    /// NO_RE_INDEX is an internal error.
    int32_t m_re_index = NO_RE_INDEX;
    int32_t m_width = 1;
    /// Whether the port is a routing element, and so needs an index.
    bool m_route_normal = false;
};

struct BLC_MODULE_DATA {
    /// The column, row and index of an instance within its module.
    struct POSITION {
        int32_t m_x = 0;
        int32_t m_y = 0;
        int32_t m_z = 0;
    };

    std::map<std::string, BLC_PORT_INFO> m_ports;
    std::map<NS_SYMBOL::SYM, POSITION> m_instances;
    NS_SYMBOL::SYM m_logical_name;
    NS_SYMBOL::SYM m_logical_impl;
    bool m_is_mux = false;
};

/// What a BLC graph does not say about itself, for each of its modules. All symbols are from that graph's table.
using BLC_DATA = std::map<NS_SYMBOL::SYM, BLC_MODULE_DATA>;

/// Writes the ZORD annotations that a build needs, all but the placement, which is ZORD::IINSTANCE_TREE's.
/// Call `read_ip_mapping` and `read_top_blocks` before `generate`, and the other two readers before or after it.
///
/// A name in a text file that the RTL graph lacks is a warning on standard output. Input that contradicts itself or the
/// BLC graph, and a stream that breaks while it is read, are internal errors.
struct TRNVEK_EXPORT H2V_ANNOTATION_GEN {
    /// All are borrowed, and both sets must have the ZORD type. Without a graph, the steps that need it do nothing; a
    /// step that needs a graph which is there without its set is an internal error that names the missing member.
    H2V_IGRAPH* m_rtl_graph = nullptr;
    H2V_IANNSS* m_rtl_annss = nullptr;
    H2V_IGRAPH* m_blc_graph = nullptr;
    H2V_IANNSS* m_blc_annss = nullptr;
    BLC_DATA* m_blc_data = nullptr;

    /// Runs the five steps below, the last on the file of that name.
    void generate(const std::string& mux_file);

    /// Gives the BLC modules their logical names, and those that are instantiated their routing elements.
    void annotate_blc_modules();
    /// Positions the BLC instances, and marks the BLC muxes.
    void annotate_blc_instances();
    void compute_block_sizes();
    /// Pairs each top-level IP block that is not just routing with its BLC block, port by port. Works only once.
    void annotate_top_level_ips();
    /// Applies a whole mux-description document. One that does not parse is an internal error.
    void read_mux_descriptions(std::istream& in);

    /// Makes the described module the mux of that index. `symbols` is the table of the RTL graph.
    /// A path that names a port which the module lacks draws a warning, and is left out with its settings.
    void apply_mux_description(UTIL::SYMBOL_TABLE& symbols, uint32_t index, const PB::MUX_DESCRIPTION& description);

    /// "zrd_to_wpo_mapping.txt": lines of `module logical_name logical_implementation`; the last two are taken in upper
    /// case. A line with a "#" in it is a comment, and the first line for a module holds.
    void read_ip_mapping(std::istream& in);
    /// "top_blocks.txt": lines of `module flag`, where the flag is 1 for a block that is just routing, and a "$" in the
    /// name stands for a blank. A line with a "#" in it is a comment, and the last line for a module holds.
    void read_top_blocks(std::istream& in);
    /// "spare_row_flyover.txt": lines of `module input_port output_port`.
    void read_spare_row_flyover(std::istream& in);
    /// "insert_node.txt": `+ module port node_type`, with or without its sign, inserts a routing element at the port;
    /// `- module port` marks the port for merging.
    void read_insert_node(std::istream& in);
};

/// The type that a mux class or a node-type word stands for; see mux.proto. Any other name is an internal error.
TRNVEK_EXPORT PB::MUX_DESCRIPTION_MUXTYPE node_type_from_name(const std::string& name);

/// "L", "R", "U" or "D"; anything else is NO_DIR.
TRNVEK_EXPORT PB::ZORD_NET_DIRECTION direction_from_letter(const std::string& letter);

/// Takes the type and stage of a clock mux from its instance name, "<any>_dolsgn_<node type>_dolsgn_<first stage>".
/// A name without the separator is a last stage of UNKNOWN type; one that spells this out is an internal error.
TRNVEK_EXPORT void mux_desc_from_instance_name(std::string name, PB::ZORD_MODULE_MUX_DESC& out);
