#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <utility>

#include <trnvek/util_hierarchy.h>
#include <trnvek/util_streams.h>

#include "util/util_protobuf.h"

namespace UTIL {

/// The mux type and input behind edges. An edge inside one occurrence of a partition is a subedge: it is kept once for
/// all occurrences, with its nodes counted from the start of the occurrence.
class IEDGEMAP {
public:
    using EDGE = std::pair<NODE, NODE>;
    using SUBEDGE = std::pair<NODE, NODE>;

    class IEDGEINFO {
    public:
        virtual ~IEDGEINFO() = default;

        virtual uint16_t get_mux_type() const = 0;
        virtual uint16_t get_mux_input() const = 0;
    };

    virtual ~IEDGEMAP() = default;

    virtual const IHIERARCHY::IPARTITIONS* get_partitions() const = 0;
    /// PARTITION_INDEX_INVALID beyond the hierarchy. For that and for TOP_PARTITION the outputs stay untouched.
    virtual PARTITION_INDEX get_partition(const EDGE& edge, SUBEDGE* subedge, OCCURENCE_INDEX* occurence) const = 0;

    /// Null if there is no such edge. Looking into a partition before its `end_add` is an internal error.
    virtual const IEDGEINFO* find(const EDGE& edge) const = 0;
    virtual const IEDGEINFO* find_subedge(PARTITION_INDEX partition_index, const SUBEDGE& subedge) const = 0;
};

class EDGEINFO final : public IEDGEMAP::IEDGEINFO {
public:
    EDGEINFO(uint16_t mux_type, uint16_t mux_input) : m_mux_type(mux_type), m_mux_input(mux_input) {}

    uint16_t get_mux_type() const override { return m_mux_type; }
    uint16_t get_mux_input() const override { return m_mux_input; }

private:
    uint16_t m_mux_type;
    uint16_t m_mux_input;
};

using SUBEDGEINFO = EDGEINFO;

/// Is stored as one record, which keeps the low 32 bits of each node.
class IEDGEMAP_BUILDER : public IEDGEMAP, public ISERIALIZABLE {
public:
    virtual void begin_add() = 0;
    /// From now on, adding to that partition is an internal error.
    virtual void end_add(PARTITION_INDEX partition_index) = 0;

    /// The stored info, which lasts as long as the map; null if the edge has one already.
    virtual const IEDGEINFO* add_subedge(PARTITION_INDEX partition_index, const SUBEDGE& subedge,
                                         const SUBEDGEINFO& info) = 0;
    virtual const IEDGEINFO* add_edge(const EDGE& edge, const EDGEINFO& info) = 0;

    /// Replaces the subedges and ends all adding. The top partition must be empty and open.
    virtual bool read(RECORD_INPUT* input, int format) = 0;
    using ISERIALIZABLE::read;
};

std::ostream& operator<<(std::ostream& out, const IEDGEMAP& edgemap);

}  // namespace UTIL

/// An empty map, which borrows the partitions.
std::unique_ptr<UTIL::IEDGEMAP_BUILDER> util_create_edgemap(const UTIL::IHIERARCHY::IPARTITIONS* partitions);
