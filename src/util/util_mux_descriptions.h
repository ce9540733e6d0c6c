#pragma once

#include <map>
#include <memory>

#include <absl/functional/function_ref.h>

#include <trnvek/util_mux_descriptions.h>
#include <trnvek/util_streams.h>

#include "util/util_protobuf.h"
#include "util/util_symbol_file.h"

namespace UTIL {

/// The descriptions by their index. Every index below the highest that has none describes an unknown mux, named
/// "<UNKNOWN_MUX>", and is made only where it is asked for.
using MUX_DESCRIPTION_MAP = std::map<MUX_INDEX, PB::MUX_DESCRIPTION>;

/// Give it the symbol file, then either `set` or `read` it.
class IMUX_DESCRIPTIONS_BUILDER : public IMUX_DESCRIPTIONS, public ISERIALIZABLE {
public:
    using ISERIALIZABLE::read;

    /// `get_mux_index` will know only the names that the symbol file's internal table holds by now.
    virtual void set(PB::MUX_DESCRIPTIONS descriptions) = 0;
    virtual void set_by_index(MUX_DESCRIPTION_MAP descriptions) = 0;
    /// Borrowed.
    virtual void set_symbol_file(SYMBOL_FILE* symbol_file) = 0;
    virtual bool read(RECORD_INPUT* input, int format) = 0;
    /// Every description in index order, the unknown ones included, without holding them all.
    virtual void for_each(absl::FunctionRef<void(const PB::MUX_DESCRIPTION&)> visit) const = 0;
};

}  // namespace UTIL

std::unique_ptr<UTIL::IMUX_DESCRIPTIONS_BUILDER> util_create_mux_descriptions();

/// What describes an index that no mux has.
const PB::MUX_DESCRIPTION& util_unknown_mux();
