#pragma once

#include <string>
#include <vector>

namespace HARNESS {

/// The records of a stream, without their lengths.
using RECORDS = std::vector<std::string>;

/// Drops whatever follows the last whole record.
RECORDS split_records(const std::string& stream);
std::string join_records(const RECORDS& records);

}  // namespace HARNESS
