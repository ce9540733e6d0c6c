#pragma once

#include <cstdint>

#include <trnvek/h2v_graph.h>
#include <trnvek/pb/ann_zord.pb.h>
#include <trnvek/pb/mux.pb.h>
#include <trnvek/util_symbol.h>
#include <trnvek/vek_location.h>

namespace VEK {

/// What the host calls a node. It may choose any value but NO_NODE_ID.
using NODE_ID = uint32_t;
constexpr NODE_ID NO_NODE_ID = UINT32_MAX;

/// Holds no nodes or edges itself: it hands them to the host's builder one by one.
/// Borrows from the API object that made it, which must be alive during `generate`.
class ROUTING_GRAPH {
public:
    enum EDGE_KIND : int32_t {
        CRF = 0,      ///< through the routing fabric, from a driver to the output of a mux
        BLC = 1,      ///< inside a block
        FCD = 2,      ///< straight from one block to another
        VIRTUAL = 3,  ///< from the HIPI node of a mux to its output
    };

    /// The port that a node stands for.
    class UNIQUE_PORT {
    public:
        virtual ~UNIQUE_PORT() = default;

        /// Not supported: an internal error.
        virtual const H2V_IINSTANCE* get_instance() const = 0;
        /// One of H2V_IPORT::DIRECTION.
        virtual int32_t get_direction() const = 0;
        /// The port's `logical_name`; unknown where it has none, as on the ports of muxes and inserted elements.
        virtual NS_SYMBOL::SYM get_logical_name() const = 0;
        virtual NS_SYMBOL::SYM get_block_name() const = 0;
        virtual NS_SYMBOL::SYM get_port_name() const = 0;
        virtual NS_SYMBOL::SYM get_module_name() const = 0;
    };

    class NODE {
    public:
        enum CATEGORY : int32_t { ATOM_PORT = 0, BLOCK_PORT = 1, BLOCK_INTERNAL_RE = 2, CORE_RE = 3 };

        /// The length of a node that is no wire.
        static constexpr int32_t NO_LENGTH = -1;

        virtual ~NODE() = default;

        virtual CATEGORY get_category() const = 0;
        /// Only for CORE_RE; an internal error otherwise.
        virtual PB::MUX_DESCRIPTION_MUXTYPE get_type() const = 0;
        /// The `dir` of a mux's description for its node; NO_DIR for any other node.
        virtual PB::ZORD_NET_DIRECTION get_direction() const = 0;
        /// The logical name of the block whose port it is, of the atom for an atom's port, and of the module that holds
        /// the mux for an element inside a block. For CORE_RE an internal error.
        virtual NS_SYMBOL::SYM get_block_name() const = 0;
        /// Tells apart the nodes of one type at one location: a port's `re_index`. The nodes of muxes and inserted
        /// elements are counted from 0 in their cell, those of one type together, whatever their length, in the order
        /// in which they reach the builder.
        virtual int32_t get_re_index() const = 0;
        /// In grid cells: for the node of a mux, the `length` of its description (0 without one); NO_LENGTH for any
        /// other node, a HIPI node too. The clipped length of a wire that runs LEFT, RIGHT, UP or DOWN counts the cells
        /// beyond its own that it reaches before the edge of the grid, at most its length: an H2 that runs RIGHT from
        /// the last column but one has 1. Of any other node it is the length.
        virtual int32_t get_length() const = 0;
        virtual int32_t get_clipped_length() const = 0;
        /// The cell of the block, or of the routing block that holds the mux, with the offsets of the instances
        /// between. A wire that runs LEFT or DOWN lies where it ends, in its cell with the lowest coordinates; an LL
        /// that runs RIGHT lies in the next column, unless it starts in the last.
        virtual LOCATION get_location() const = 0;
        virtual const UNIQUE_PORT& get_port() const = 0;
    };

    class EDGE {
    public:
        virtual ~EDGE() = default;

        virtual NODE_ID get_from() const = 0;
        virtual NODE_ID get_to() const = 0;
        /// Always 0.
        virtual uint32_t get_tag() const = 0;
        /// False for VIRTUAL edges, and for the CRF edge from a mux output to a port that it drives directly.
        virtual bool is_traced() const = 0;
    };

    /// Implemented by the host. It receives all nodes, then the edges kind by kind in the order CRF, FCD, BLC, VIRTUAL.
    /// A node or an edge lives only during its call. An exception passes through `generate`.
    class IBUILDER {
    public:
        virtual ~IBUILDER() = default;

        virtual void begin_graph() = 0;
        virtual void begin_nodes() = 0;
        virtual NODE_ID add_node(const NODE& node) = 0;
        virtual void end_nodes() = 0;
        virtual void begin_edges(EDGE_KIND kind) = 0;
        virtual void add_edge(const EDGE& edge) = 0;
        /// Called once, after the last kind.
        virtual void end_edges() = 0;
        virtual void end_graph() = 0;
    };

    virtual ~ROUTING_GRAPH() = default;

    /// May be called again. The first call for an API object also fills its translate database.
    virtual void generate(IBUILDER& builder) = 0;
};

}  // namespace VEK
