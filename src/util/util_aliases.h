#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include <trnvek/util_hierarchy.h>

namespace UTIL {

/// Tells which nodes are one net: its drivers, and the aliases that they reach.
class IALIASES {
public:
    /// The types of a node: new and still alone, or on a singly or multiply driven net. No node may have these numbers.
    static constexpr uint64_t NEW_DRIVER = UINT64_MAX;
    static constexpr uint64_t NEW_ALIAS = UINT64_MAX - 1;
    static constexpr uint64_t SD_DRIVER = UINT64_MAX - 2;
    static constexpr uint64_t SD_ALIAS = UINT64_MAX - 3;
    static constexpr uint64_t MD_ALIAS = UINT64_MAX - 4;
    static constexpr uint64_t MD_DRIVER = UINT64_MAX - 5;

    virtual ~IALIASES() = default;

    /// The first driver of the node's net. INVALID_NODE for a node that was never added, NEW_ALIAS for an alias that
    /// was never attached.
    virtual NODE get_driver(NODE node) const = 0;
    virtual bool is_multiply_driven(NODE node) const = 0;
    /// The drivers of a multiply driven net, in the order in which they joined it. Throws std::out_of_range for a node
    /// that was never added; a node of any other net is an internal error.
    virtual const std::vector<NODE>& get_drivers(NODE node) const = 0;
};

class IALIASES_BUILDER : public IALIASES {
public:
    virtual void set_hierarchy(const IHIERARCHY* hierarchy) = 0;

    /// False if the node has the other role already. Otherwise `type`, unless null, receives the node's type.
    virtual bool add_driver(NODE node, uint64_t* type) = 0;
    virtual bool add_alias(NODE node, uint64_t* type) = 0;

    /// Puts the two on one net, which is multiply driven if the alias has another driver already; two multiply driven
    /// nets become one, whose drivers are those of the alias's net and then the others. False unless both were added in
    /// these roles. A pair that is on one net already changes nothing.
    virtual bool add_alias_to_driver(NODE alias, NODE driver) = 0;

    /// Adds the driver and, unless it is the same node, the alias, and puts the two on one net: what `add_driver`,
    /// `add_alias` and `add_alias_to_driver` do in turn, in fewer lookups. False where one of those would be.
    virtual bool add_alias_with_driver(NODE alias, NODE driver) = 0;
};

std::ostream& operator<<(std::ostream& out, const IALIASES& aliases);

}  // namespace UTIL

std::unique_ptr<UTIL::IALIASES_BUILDER> util_create_aliases_builder();
