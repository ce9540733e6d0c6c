#pragma once

#include <cstdint>
#include <iosfwd>

#include <trnvek/export.h>
#include <trnvek/pb/portmaps.pb.h>
#include <trnvek/util_hierarchy.h>

namespace UTIL {

/// Tells to which ports of a parent module a port somewhere below it is wired.
class IPORTMAP {
public:
    virtual ~IPORTMAP() = default;

    virtual const PB::PORTMAPS_PORTMAP* get_pb() const = 0;
    /// `child_subnode` is the node of the port, counted from the parent. Null if the map does not hold it.
    virtual const PB::PORTMAPS_PORTMAP_PORTS* get_parent_ports(MODULE_INDEX parent_module,
                                                               NODE child_subnode) const = 0;
};

/// One port map for each specification. A build makes a single one, from the ports of the muxes to those of the
/// top-level blocks around them.
class IPORTMAPS {
public:
    static constexpr uint32_t PORTMAP_INDEX_INVALID = UINT32_MAX;

    virtual ~IPORTMAPS() = default;

    virtual const IHIERARCHY* get_hierarchy() const = 0;
    /// Once only.
    virtual void set_specifications(const PB::PORTMAPS_SPECIFICATIONS& specifications) = 0;
    virtual const PB::PORTMAPS_SPECIFICATIONS& get_specifications() const = 0;
    /// PORTMAP_INDEX_INVALID if no specification has that name. One whose name is not in the hierarchy's symbol table,
    /// as is usual for that of a build, goes by the unknown symbol.
    virtual uint32_t get_portmap_index(SYM specification_name) const = 0;
    /// Throws std::out_of_range.
    virtual const IPORTMAP& get_portmap(int index) const = 0;
};

TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const IPORTMAPS& portmaps);

}  // namespace UTIL
