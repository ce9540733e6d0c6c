#pragma once

#include <memory>

#include <trnvek/util_hierarchy.h>
#include <trnvek/util_streams.h>

#include "util/util_protobuf.h"
#include "util/util_symbol_file.h"

/// Each of these serves one direction: it writes the object that it was given, or reads one if it was given null.

namespace UTIL {

/// Stores only the module of each partition; a reader finds their occurrences again in its hierarchy.
class IPARTITIONS_SERIALIZABLE : public ISERIALIZABLE {
public:
    /// The set that was given, or else the one that this object made on the hierarchy to read into. That one belongs
    /// to the caller, who deletes it once this object is done with it; the object never does.
    virtual const IHIERARCHY::IPARTITIONS* get_partitions() const = 0;
    /// Tells only whether the record reads. Whether the set accepted its modules is in the set's own `get_error`.
    virtual bool read_pb(RECORD_INPUT* input, int format) = 0;
};

/// Stores a modules view as records of a graph file: all definitions, all bodies, and the terminator.
class IMODULES_SERIALIZABLE : public ISERIALIZABLE {
public:
    /// Null until one is given or read. A view that was read belongs to the caller, who deletes it once this object
    /// is done with it; the object never does.
    virtual const IHIERARCHY::IMODULES* get_modules() const = 0;
    virtual void set_symbol_file(SYMBOL_FILE* symbol_file) = 0;
    virtual bool read_pb(RECORD_INPUT* input, int format) = 0;
};

}  // namespace UTIL

/// All arguments are borrowed.
std::unique_ptr<UTIL::IPARTITIONS_SERIALIZABLE> util_create_partitions_serializable(
    const UTIL::IHIERARCHY* hierarchy, const UTIL::IHIERARCHY::IPARTITIONS* partitions);
std::unique_ptr<UTIL::IMODULES_SERIALIZABLE> util_create_modules_serializable(const UTIL::IHIERARCHY::IMODULES* modules,
                                                                              UTIL::SYMBOL_FILE* symbol_file);
