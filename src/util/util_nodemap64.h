#pragma once

#include <iosfwd>
#include <memory>

#include <trnvek/util_gid.h>
#include <trnvek/util_hierarchy.h>
#include <trnvek/util_streams.h>

#include "util/util_protobuf.h"

namespace UTIL {

class IALIASES;
class IGID_BUILDER;

/// Ties GIDs to the nodes of a hierarchy. A lookup, a write or a print before it is sealed is an internal error.
class INODEMAP {
public:
    virtual ~INODEMAP() = default;

    virtual const IHIERARCHY* get_hierarchy() const = 0;
    virtual uint32_t get_nx() const = 0;
    virtual uint32_t get_ny() const = 0;
    virtual uint32_t get_nz() const = 0;

    /// The node's lowest own GID or, for a driver that has none, the lowest on its net. An alias has the invalid GID.
    virtual GID64 get_gid(NODE node) const = 0;
    /// The driver behind the GID, or INVALID_NODE. A GID that does not decode fails as it does in a converter.
    virtual NODE get_node(GID64 gid) const = 0;
};

/// Is either filled, with `add`, `apply_aliases` and `seal` in that order, or read. Both need the GID builder, whose
/// grid must be that of the map. Borrows the builder and the hierarchy.
class INODEMAP_BUILDER : public INODEMAP, public ISERIALIZABLE {
public:
    virtual void set_dimensions(uint32_t nx, uint32_t ny, uint32_t nz) = 0;
    virtual void set_gid_builder(const IGID_BUILDER* gid_builder) = 0;
    virtual void set_hierarchy(const IHIERARCHY* hierarchy) = 0;

    /// A node may be added with several GIDs, each of which names it; the lowest is the one that it gives back. A GID
    /// that is added twice goes on naming its first node.
    virtual void add(GID64 gid, NODE node) = 0;
    /// Gives each GID the driver of its node's net.
    virtual void apply_aliases(const IALIASES& aliases) = 0;
    virtual void seal() = 0;

    /// Sets the dimensions and seals. False if a record does not read, or names what the hierarchy or the GID map
    /// lacks.
    virtual bool read(RECORD_INPUT* input, int format) = 0;
    using ISERIALIZABLE::read;

    /// The node that was added with the GID, and its driver. False if the map lacks the GID.
    virtual bool get_nodes(NODE* cached_node, NODE* driver_node, GID64 gid) const = 0;
};

std::ostream& operator<<(std::ostream& out, const INODEMAP& nodemap);

}  // namespace UTIL

std::unique_ptr<UTIL::INODEMAP_BUILDER> util_create_nodemap64();
