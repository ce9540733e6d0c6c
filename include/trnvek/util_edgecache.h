#pragma once

#include <cstdint>
#include <iosfwd>

#include <trnvek/export.h>
#include <trnvek/util_hierarchy.h>

namespace UTIL {

/// An edge into a mux. Its ends are subnodes: nodes counted from the module that holds the edge.
struct EC_FEDGE {
    class const_iterator;

    static constexpr uint16_t INDEX_INVALID = UINT16_MAX;

    NODE m_src = INVALID_NODE;
    NODE m_dst = INVALID_NODE;
    /// The input path of the destination's mux through which the edge enters.
    uint16_t m_ipath_index = INDEX_INVALID;
    uint16_t m_mux_index = INDEX_INVALID;
    /// The output of the mux that the edge passes, where several muxes merge into the destination's node. Otherwise
    /// INVALID_NODE: the destination is that mux's output, or the one node into which it merges alone.
    NODE m_mux_output = INVALID_NODE;
};

/// The edges into the muxes of each module, kept once for all its occurrences.
class IEDGECACHE {
public:
    /// Supplies the edges of one module.
    class IFEDGES {
    public:
        virtual ~IFEDGES() = default;

        virtual uint32_t get_n_fedges() const = 0;
        /// The result need only last until the next call.
        virtual const EC_FEDGE& get_fedge(int index) const = 0;
    };

    virtual ~IEDGECACHE() = default;

    virtual const IHIERARCHY* get_hierarchy() const = 0;
    /// Fills in the two indexes and the mux output of the first edge from `edge.m_src` to `edge.m_dst`. False, with
    /// `edge` untouched, if the module has no such edge.
    virtual bool find_edge(EC_FEDGE& edge, MODULE_INDEX module) const = 0;
};

TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const IEDGECACHE& cache);

}  // namespace UTIL
