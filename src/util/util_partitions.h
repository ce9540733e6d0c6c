#pragma once

#include <memory>

#include <trnvek/util_hierarchy.h>

/// An empty set, which borrows the hierarchy.
std::unique_ptr<UTIL::IHIERARCHY::IPARTITIONS> util_create_partitions(const UTIL::IHIERARCHY* hierarchy);
