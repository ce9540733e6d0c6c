#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <trnvek/pb/graph.pb.h>
#include <trnvek/util_streams.h>

#include "h2v/h2v_graph.h"

/// Graph files spelt out record by record, for the tests that are about the file and not about a circuit.

namespace TESTING {

constexpr int BINARY = UTIL::ISERIALIZABLE::PB_BIN;
constexpr int TEXT = UTIL::ISERIALIZABLE::PB_TXT;

/// Each replaces a piece that occurs exactly once in the sample's text.
using EDITS = std::vector<std::pair<std::string, std::string>>;

/// The module top(y, z, a), in which `a` drives `z`, and drives `y` through the inverters `first` and `second`. The
/// inverter `spare` has one pin, on no net. See graph_file.cpp for the text.
::PB::H2V::GRAPH sample_graph(const EDITS& edits = {});

/// Required fields may be missing.
::PB::H2V::GRAPH graph_message(const std::string& text);

/// Frames the records without the library's writer. A header that has a `count` is stored as it is.
std::string file_of(const ::PB::H2V::GRAPH& graph, int format = BINARY);

bool read_into(H2V_GRAPH& graph, const std::string& file, int format = BINARY);
/// Throws std::invalid_argument if the file does not read.
std::unique_ptr<H2V_GRAPH> graph_of(const ::PB::H2V::GRAPH& graph, UTIL::SYMBOL_TABLE* table = nullptr);

}  // namespace TESTING
