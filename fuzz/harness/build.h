#pragma once

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "device.h"
#include "harness/outcome.h"
#include "summary.h"

namespace HARNESS {

/// Keeps a routing graph, and requires that its edges join ids that were handed out.
class GRAPH_RECORDER : public GRAPH_COUNTER {
public:
    /// The positions of the two nodes, and whether the edge is traced.
    using STORED_EDGE = std::tuple<size_t, size_t, bool>;
    using EDGES = std::vector<STORED_EDGE>;

    VEK::NODE_ID add_node(const NODE& node) override;
    void add_edge(const EDGE& edge) override;
    void end_graph() override;

    /// The text of each node's GID.
    std::vector<std::string> nodes;
    /// By kind; sorted once the graph has ended.
    std::array<EDGES, 4> edges;
};

struct BUILD_RESULT {
    GRAPH_RECORDER graph;
    /// In binary form. Empty without a database, and if that is enormous.
    std::string database;
};

enum class TRANSLATE { WITHOUT, WITH };

/// Takes a device through a whole build, and asks for all that it gives. Requires of one that succeeds that tracing
/// every mux gives the same graph as the edge cache, and that its database reads back.
OUTCOME build(const DEVICE& device, TRANSLATE translate, BUILD_RESULT* result = nullptr);

/// The four files as one input of a fuzzer, and back. The bytes between two files have the form of a record.
std::string join_files(const DEVICE& device);
DEVICE split_files(const std::string& input);

}  // namespace HARNESS
