#pragma once

#include <iosfwd>
#include <memory>

#include <trnvek/util_hierarchy.h>
#include <trnvek/util_streams.h>

#include "util/util_protobuf.h"
#include "util/util_symbol_file.h"

namespace UTIL {

/// Stores a modules view, so that its hierarchy can be rebuilt, with the same node numbers, without the graph.
/// Serves either to write the view it is given or to read one, once.
class IMODULES_BUILDER : public ISERIALIZABLE {
public:
    /// Both are borrowed.
    virtual void set_symbol_file(SYMBOL_FILE* symbol_file) = 0;
    virtual void set_modules(const IHIERARCHY::IMODULES* modules) = 0;
    /// Null until one is set or read. A view that was read belongs to the caller, who deletes it once this store is
    /// done with it; the store never does.
    virtual const IHIERARCHY::IMODULES* get_modules() const = 0;
    virtual bool read_pb(RECORD_INPUT* input, int format) = 0;
};

std::ostream& operator<<(std::ostream& out, const IMODULES_BUILDER& store);

}  // namespace UTIL

std::unique_ptr<UTIL::IMODULES_BUILDER> util_create_modules_builder();
