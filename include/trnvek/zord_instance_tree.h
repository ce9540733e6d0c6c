#pragma once

#include <vector>

#include <trnvek/export.h>
#include <trnvek/h2v_annotations.h>
#include <trnvek/h2v_graph.h>
#include <trnvek/util_hierarchy.h>

namespace ZORD {

/// The placement of the instance occurrences of an RTL graph, by hierarchy node. Borrows the graph.
class IINSTANCE_TREE {
public:
    virtual ~IINSTANCE_TREE() = default;

    /// Takes the placements from the record of the top module; of two for one node the later wins.
    virtual void load(H2V_ZORD_VIEW& zord) = 0;
    /// Appends the placements to the record of the top module in node order, notes their extent in the graph's
    /// record, and marks the listed modules as sectors.
    virtual bool store(H2V_ZORD_VIEW& zord, const std::vector<UTIL::MODULE_INDEX>& sectors) const = 0;

    virtual const UTIL::IHIERARCHY& get_hierarchy() const = 0;

    /// Null if the occurrence is not placed.
    virtual const PB::ZORD_FLAT_INSTANCE* get_instance(UTIL::NODE node) const = 0;
    /// False, and no change, if the occurrence is placed already.
    virtual bool add_instance(UTIL::NODE node, const PB::ZORD_FLAT_INSTANCE& instance) = 0;
};

}  // namespace ZORD

/// An empty tree, which the caller owns. It borrows the graph's `hierarchy`, or makes one if that is null.
TRNVEK_EXPORT ZORD::IINSTANCE_TREE* zord_create_instance_tree(const H2V_IGRAPH* graph,
                                                              const UTIL::IHIERARCHY* hierarchy = nullptr);
