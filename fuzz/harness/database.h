#pragma once

#include <string>

#include "harness/outcome.h"

namespace HARNESS {

/// Reads a translate database. If that succeeds, puts every kind of query to it, prints it and writes it; these may be
/// refused one by one, which does not show in the outcome.
OUTCOME read_and_query(const std::string& bytes, int format);

}  // namespace HARNESS
