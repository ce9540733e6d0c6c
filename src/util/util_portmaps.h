#pragma once

#include <memory>
#include <vector>

#include <trnvek/util_mux_descriptions.h>
#include <trnvek/util_portmaps.h>
#include <trnvek/util_streams.h>
#include <trnvek/util_tlblocks.h>

#include "util/util_mux_descriptions.h"
#include "util/util_protobuf.h"
#include "util/util_symbol_file.h"

namespace UTIL {

/// Give it the hierarchy, then either the specifications and their port maps, or a stream.
class IPORTMAPS_BUILDER : public IPORTMAPS, public ISERIALIZABLE {
public:
    using ISERIALIZABLE::read;

    /// False if the record does not read, names a parent module that the hierarchy lacks, has two specifications of one
    /// name, or does not have a port map for each.
    virtual bool read(RECORD_INPUT* input, int format) = 0;
    /// Borrowed. Its modules view must have a symbol table.
    virtual void set_hierarchy(const IHIERARCHY* hierarchy) = 0;
    /// Optional, for the stored record holds no symbols.
    virtual void set_symbol_file(SYMBOL_FILE* symbol_file) = 0;
    /// Takes one port map for each specification, in their order.
    virtual void add_portmaps(std::vector<PB::PORTMAPS_PORTMAP> portmaps) = 0;
};

}  // namespace UTIL

std::unique_ptr<UTIL::IPORTMAPS_BUILDER> util_create_portmaps_builder();

/// Fills an empty message with one specification: from the ports on the paths of every mux, HIPI paths aside, to the
/// TL blocks that contain muxes.
void util_build_mux_portmap_specifications(const UTIL::ITLBLOCKS& tlblocks,
                                           const UTIL::IMUX_DESCRIPTIONS_BUILDER& descriptions,
                                           PB::PORTMAPS_SPECIFICATIONS& specifications);
