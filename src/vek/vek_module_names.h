#pragma once

#include <trnvek/util_hierarchy.h>

#include "vek/vek_routing_graph.h"

/// An instance in a graph points at its module, but a hierarchy takes the first module of that name. Where names
/// repeat, a walk could therefore number one module by the layout of another. These checks end in an internal error if
/// that would change a result, and let every other repeat pass.

/// A translate database knows modules by their names alone, and so bears less than a routing graph does.
void vek_check_rtl_module_names(const VEK_BUILD& build, const UTIL::IHIERARCHY& rtl_hierarchy, bool has_translate);

/// Also checks that the BLC module which a block's name leads to is the one that its logical names do.
void vek_check_hybrid_module_names(const VEK_BUILD& build, const UTIL::IHIERARCHY& hybrid_hierarchy);
