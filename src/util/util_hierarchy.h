#pragma once

#include <memory>

#include <trnvek/util_hierarchy.h>

/// An internal error if the view is empty, an instance names no module, or a module contains itself.
std::unique_ptr<UTIL::IHIERARCHY> util_create_hierarchy(const UTIL::IHIERARCHY::IMODULES* modules);

namespace UTIL {

/// Partitions, stored files and the routing graph's tables keep nodes in 32 bits, and hold up to this many.
constexpr NODE MAX_SUPPORTED_NODES = NODE{1} << 31;

/// The number of nodes in one occurrence of `module`, in full 64 bits.
inline NODE count_nodes(const IHIERARCHY& hierarchy, MODULE_INDEX module) {
    return hierarchy.get_port_node(module, 0, hierarchy.get_modules()->get_module(module).get_n_ports());
}

}  // namespace UTIL
