#pragma once

#include <memory>

#include <trnvek/util_mux_descriptions.h>
#include <trnvek/util_streams.h>

#include "util/util_protobuf.h"
#include "util/util_symbol_file.h"

namespace UTIL {

/// Give it the symbol file, then either `set` or `read` it.
class IMUX_DESCRIPTIONS_BUILDER : public IMUX_DESCRIPTIONS, public ISERIALIZABLE {
public:
    using ISERIALIZABLE::read;

    /// `get_mux_index` will know only the names that the symbol file's internal table holds by now.
    virtual void set(PB::MUX_DESCRIPTIONS descriptions) = 0;
    /// Borrowed.
    virtual void set_symbol_file(SYMBOL_FILE* symbol_file) = 0;
    virtual bool read(RECORD_INPUT* input, int format) = 0;
};

}  // namespace UTIL

std::unique_ptr<UTIL::IMUX_DESCRIPTIONS_BUILDER> util_create_mux_descriptions();
