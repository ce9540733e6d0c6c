#pragma once

#include <memory>

#include <trnvek/pb/tlblocks.pb.h>
#include <trnvek/util_streams.h>
#include <trnvek/util_tlblocks.h>

#include "util/util_protobuf.h"
#include "util/util_symbol_file.h"

namespace UTIL {

/// Is told about mux modules and TL instances, then sealed, and only then queried or written.
class ITLBLOCKS_BUILDER : public ITLBLOCKS, public ISERIALIZABLE {
public:
    /// All that the store was told about one module. The symbols are internal ones.
    struct MODULE_DATA {
        bool m_top_level = false;
        PB::TLBLOCKS_MODULE m_pb_module;
    };

    using ISERIALIZABLE::read;

    /// Seals the store. False if a record does not read or does not fit the hierarchy, or if instances overlap.
    virtual bool read(RECORD_INPUT* input, int format) = 0;
    /// Empty for a module that the store was told nothing about.
    virtual const MODULE_DATA& get_module_data(MODULE_INDEX module) const = 0;

    /// Both are borrowed.
    virtual void set_hierarchy(const IHIERARCHY* hierarchy) = 0;
    virtual void set_symbol_file(SYMBOL_FILE* symbol_file) = 0;

    /// Must be the first thing said about the module.
    virtual void add_mux_module(MODULE_INDEX module, MUX_INDEX mux) = 0;
    /// Makes the module a TL block, if this is the first thing said about it.
    virtual void add_uid(MODULE_INDEX module, NODE node, SYM uid) = 0;
    /// An internal error if TL instances overlap.
    virtual void seal() = 0;
    virtual void add_subpath(MODULE_INDEX module, const SUBPATH& names) = 0;
    virtual void add_settings(MODULE_INDEX module, uint32_t path_index, const PATH_SETTINGS& settings) = 0;
};

}  // namespace UTIL

std::unique_ptr<UTIL::ITLBLOCKS_BUILDER> util_create_tlblocks_builder();
