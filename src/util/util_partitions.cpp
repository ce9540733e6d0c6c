/*
 * Divides the nodes of a hierarchy between a top partition and one partition for each listed
 * module, and tells which of them holds a node or a pair of nodes. `set` checks the modules, lets
 * a traversal hand each partition its node spans, and turns the spans into a range map. The node
 * lookups need only that map, whose payloads pack partition and occurrence into 32 bits. A node in
 * no span belongs to the top partition. The hierarchy is borrowed and must outlive the set.
 */
#include "util/util_partitions.h"

#include <algorithm>
#include <ostream>

#include <absl/container/flat_hash_map.h>
#include <absl/strings/str_cat.h>

#include "util/util_error.h"
#include "util/util_hierarchy.h"
#include "util/util_hierarchy_path.h"
#include "util/util_indent.h"
#include "util/util_maps.h"
#include "util/util_range.h"

namespace UTIL {
namespace {

// The payload of a segment holds the partition above these bits and the occurrence in them.
constexpr uint32_t OCCURENCE_BITS = 16;
// Occurrences 0 to 65535 fit in the low 16 bits; one more would spill into the partition bits.
constexpr size_t MAX_OCCURENCES = size_t{1} << OCCURENCE_BITS;
constexpr size_t MAX_PARTITIONS = IHIERARCHY::IPARTITIONS::PARTITION_INDEX_INVALID;

struct OCCURENCE {
    NODE m_start;
    NODE m_end;
};

class PARTITION final : public IHIERARCHY::IPARTITION {
public:
    explicit PARTITION(MODULE_INDEX module) : m_module(module) {}

    MODULE_INDEX get_module_index() const override { return m_module; }
    int get_n_occurences() const override { return static_cast<int>(m_occurences.size()); }
    NODE get_start(OCCURENCE_INDEX occurence) const override { return m_occurences.at(occurence).m_start; }
    NODE get_end(OCCURENCE_INDEX occurence) const override { return m_occurences.at(occurence).m_end; }

    void add(OCCURENCE occurence) { m_occurences.push_back(occurence); }

private:
    MODULE_INDEX m_module;
    std::vector<OCCURENCE> m_occurences;
};

using PARTITION_MAP = absl::flat_hash_map<MODULE_INDEX, PARTITION_INDEX>;

/// Hands each partition its outermost occurrences, and gives up at the first partition that has too many.
class OCCURENCE_LISTENER final : public IHIERARCHY::IOCCURENCE {
public:
    OCCURENCE_LISTENER(const PARTITION_MAP& indexes, std::vector<PARTITION>& partitions)
        : m_indexes(indexes), m_partitions(partitions) {}

    // The result tells the traversal whether to go below this occurrence. The top module is a
    // partition too, yet has to be entered; below any other partition the walk stops, so that the
    // spans of those partitions do not overlap.
    bool occurence(MODULE_INDEX module, NODE first_node, NODE last_node) override {
        if (m_overflowed != nullptr) return false;
        const auto index = m_indexes.find(module);
        if (index == m_indexes.end()) return may_hold_partitions(module, first_node, last_node);

        PARTITION& partition = m_partitions[index->second];
        partition.add({first_node, last_node});
        // Set by occurrence number 65537, after which each call returns false. The pointer stays
        // valid because the vector does not grow during the traversal.
        if (static_cast<size_t>(partition.get_n_occurences()) > MAX_OCCURENCES) m_overflowed = &partition;
        m_starts.push_back(first_node);
        return module == TOP_MODULE;
    }

    const PARTITION* get_overflowed() const { return m_overflowed; }

private:
    // All occurrences of a module are alike: if its first one held no partition, the others need no visit.
    bool may_hold_partitions(MODULE_INDEX module, NODE first_node, NODE last_node) {
        // The first occurrence is entered and its span kept as the sample. A module cannot contain
        // itself, so that span has been walked to its end before a second one turns up.
        const auto [entry, is_first] = m_first_occurences.try_emplace(module, OCCURENCE{first_node, last_node});
        if (is_first) return true;
        // The search needs the starts in ascending order, so the traversal has to report
        // occurrences by rising first node. For a first span of 10 to 19, starts 0, 14 and 30 give
        // 14, and later occurrences are entered; starts 0 and 25 give 25, past the end, and they
        // are skipped.
        const auto start = std::lower_bound(m_starts.begin(), m_starts.end(), entry->second.m_start);
        return start != m_starts.end() && *start <= entry->second.m_end;
    }

    const PARTITION_MAP& m_indexes;
    std::vector<PARTITION>& m_partitions;
    std::vector<NODE> m_starts;
    absl::flat_hash_map<MODULE_INDEX, OCCURENCE> m_first_occurences;
    const PARTITION* m_overflowed = nullptr;
};

class PARTITIONS final : public IHIERARCHY::IPARTITIONS {
public:
    explicit PARTITIONS(const IHIERARCHY* hierarchy) : m_hierarchy(hierarchy) {}

    const IHIERARCHY* get_hierarchy() const override { return m_hierarchy; }
    bool set(const std::vector<MODULE_INDEX>& module_indexes) override;
    const ERROR& get_error() const override { return m_error; }
    int get_n_partitions() const override { return static_cast<int>(m_partitions.size()); }
    const IHIERARCHY::IPARTITION& get_partition(PARTITION_INDEX partition) const override {
        return m_partitions.at(partition);
    }
    SYM get_module_name(PARTITION_INDEX partition) const override {
        return name_of(m_partitions.at(partition).get_module_index());
    }
    PARTITION_INDEX get_partition_index(SYM module_name) const override {
        return find_or(m_indexes, m_hierarchy->get_module_index(module_name), PARTITION_INDEX_INVALID);
    }
    PARTITION_INDEX get_node_partition(OCCURENCE_INDEX* occurence, NODE* offset, NODE node) const override;
    PARTITION_INDEX get_edge_partition(PARTITION_NODES* nodes, NODE node1, NODE node2) const override;

private:
    SYM name_of(MODULE_INDEX module) const {
        return m_hierarchy->get_modules()->get_module(static_cast<int>(module)).get_name();
    }

    /// Each gives what is wrong, or nothing.
    std::string check_modules(const std::vector<MODULE_INDEX>& module_indexes) const;
    std::string collect_occurences(const std::vector<MODULE_INDEX>& module_indexes);

    void build_range();
    uint32_t find_segment(NODE node, uint32_t* payload) const;

    const IHIERARCHY* m_hierarchy;
    ERROR m_error;
    std::vector<PARTITION> m_partitions;
    PARTITION_MAP m_indexes;
    // Null until `set` succeeds, and again after a `set` that fails.
    std::unique_ptr<IRANGE> m_range;
};

// Can be called again, as the old state is dropped first. `collect_occurences` relies on indexes
// that `check_modules` has accepted, and `build_range` on occurrence counts that fit the payload.
// An empty problem means success.
bool PARTITIONS::set(const std::vector<MODULE_INDEX>& module_indexes) {
    m_partitions.clear();
    m_indexes.clear();
    m_range.reset();
    std::string problem = check_modules(module_indexes);
    if (problem.empty()) problem = collect_occurences(module_indexes);
    if (problem.empty()) build_range();
    m_error = {problem.empty(), problem};
    return m_error.m_ok;
}

std::string PARTITIONS::check_modules(const std::vector<MODULE_INDEX>& module_indexes) const {
    // The list leaves out the top partition, hence the one added to it in the message. The highest
    // partition index thus stays below PARTITION_INDEX_INVALID.
    if (module_indexes.size() >= MAX_PARTITIONS) {
        return absl::StrCat("Too many partitions: ", module_indexes.size() + 1, ", at most ", MAX_PARTITIONS);
    }
    // The range map works on 32-bit nodes, and `build_range` narrows to them without a further
    // test.
    if (count_nodes(*m_hierarchy, TOP_MODULE) > UINT32_MAX) return "Too many nodes to partition";
    const auto n_modules = static_cast<MODULE_INDEX>(m_hierarchy->get_modules()->get_n_modules());
    for (const MODULE_INDEX module : module_indexes) {
        if (module == TOP_MODULE) {
            return "Do not include top level module: " + name_of(TOP_MODULE).str() + " in module_indexes";
        }
        if (module >= n_modules) return absl::StrCat("Ill formed partitions, There is no module ", module);
    }
    return {};
}

std::string PARTITIONS::collect_occurences(const std::vector<MODULE_INDEX>& module_indexes) {
    m_indexes[TOP_MODULE] = TOP_PARTITION;
    m_partitions.emplace_back(TOP_MODULE);
    for (const MODULE_INDEX module : module_indexes) {
        // A module listed twice keeps its later index. For the list 4, 4, partition 2 gets all the
        // occurrences and partition 1 none, so the set is refused below.
        m_indexes[module] = static_cast<PARTITION_INDEX>(m_partitions.size());
        m_partitions.emplace_back(module);
    }

    OCCURENCE_LISTENER listener(m_indexes, m_partitions);
    m_hierarchy->traverse(&listener);
    // Tested before the empty partitions, because an overflow cuts the walk short and partitions
    // it did not get to would look unreachable.
    if (const PARTITION* partition = listener.get_overflowed()) {
        return absl::StrCat("Too many occurences of partition ", name_of(partition->get_module_index()).str(),
                            ": at most ", MAX_OCCURENCES);
    }

    std::string problem;
    for (const PARTITION& partition : m_partitions) {
        // This also catches a module that occurs only inside other listed partitions, since the
        // walk does not go below them.
        if (partition.get_n_occurences() != 0) continue;
        absl::StrAppend(&problem, "Ill formed partitions, The module ", name_of(partition.get_module_index()).str(),
                        " is not reachable");
    }
    return problem;
}

void PARTITIONS::build_range() {
    std::vector<IRANGE::SEGMENT> segments;
    // The top partition gets no segment: what the others leave uncovered is its own. Occurrence 5
    // of partition 3 has the payload 3 * 65536 + 5 = 196613, which shifted right by 16 gives back
    // 3.
    for (uint32_t index = TOP_PARTITION + 1; index < m_partitions.size(); ++index) {
        const PARTITION& partition = m_partitions[index];
        for (int occurence = 0; occurence < partition.get_n_occurences(); ++occurence) {
            segments.push_back({static_cast<uint32_t>(partition.get_start(occurence)),
                                static_cast<uint32_t>(partition.get_end(occurence)),
                                index << OCCURENCE_BITS | occurence});
        }
    }
    m_range = util_create_range();
    m_range->set(m_hierarchy->get_num_nodes() - 1, segments);
}

uint32_t PARTITIONS::find_segment(NODE node, uint32_t* payload) const {
    TRN_CHECK_TEXT(m_range != nullptr, "Lookup in partitions that were not set");
    // The cast alone would wrap, and node 2^32 + 5 would be looked up as node 5.
    return node > UINT32_MAX ? IRANGE::SEGMENT_INDEX_INVALID : m_range->find(static_cast<uint32_t>(node), payload);
}

// Treats the node as an edge to itself. For the top partition or an invalid node, `occurence` and
// `offset` are left as they were.
PARTITION_INDEX PARTITIONS::get_node_partition(OCCURENCE_INDEX* occurence, NODE* offset, NODE node) const {
    PARTITION_NODES nodes;
    const PARTITION_INDEX partition = get_edge_partition(&nodes, node, node);
    if (partition != TOP_PARTITION && partition != PARTITION_INDEX_INVALID) {
        *occurence = static_cast<OCCURENCE_INDEX>(nodes.m_occurence_id);
        *offset = nodes.m_offset1;
    }
    return partition;
}

// Both ends must lie in the same occurrence. An edge between two occurrences of one partition
// belongs to the top partition, and `nodes` is then not written.
PARTITION_INDEX PARTITIONS::get_edge_partition(PARTITION_NODES* nodes, NODE node1, NODE node2) const {
    uint32_t payload = 0;
    const uint32_t segment1 = find_segment(node1, &payload);
    const uint32_t segment2 = find_segment(node2, &payload);
    if (segment1 == IRANGE::SEGMENT_INDEX_INVALID || segment2 == IRANGE::SEGMENT_INDEX_INVALID)
        return PARTITION_INDEX_INVALID;
    if (segment1 == IRANGE::SEGMENT_INDEX_UNDEFINED || segment1 != segment2) return TOP_PARTITION;

    // Offsets count from the start of the occurrence: in a span of 100 to 199, nodes 130 and 150
    // give 30 and 50. The payload is stored whole, partition bits included.
    const NODE start = m_range->get_segment(segment1).m_start;
    *nodes = {payload, node1 - start, node2 - start};
    return static_cast<PARTITION_INDEX>(payload >> OCCURENCE_BITS);
}

void print_partition(std::ostream& out, const IHIERARCHY::IPARTITIONS& partitions, PARTITION_INDEX index) {
    const IHIERARCHY::IPARTITION& partition = partitions.get_partition(index);
    out << '[' << partitions.get_module_name(index) << "] = { (#=" << partition.get_n_occurences() << ") ";
    if (util_get_print_mode(out) >= PRINT_DETAILED) {
        SEPARATOR comma(", ");
        for (int i = 0; i < partition.get_n_occurences(); ++i) {
            const NODE start = partition.get_start(i);
            out << comma << path_to(*partitions.get_hierarchy(), start) << ':' << start << '-' << partition.get_end(i);
        }
    }
    out << "}\n";
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const IHIERARCHY::IPARTITIONS& partitions) {
    const int n_partitions = partitions.get_n_partitions();
    if (util_get_print_mode(out) == PRINT_STATISTICS) {
        // Summed in 64 bits, as 32768 partitions of 65536 occurrences would already exceed an int.
        int64_t n_occurences = 0;
        for (int i = 0; i < n_partitions; ++i) n_occurences += partitions.get_partition(i).get_n_occurences();
        const BLOCK block(out, "IPARTITIONS_STATISTICS ");
        return out << "n_partitions = " << n_partitions << "\nn_occurences = " << n_occurences
                   << "\nm_hierarchy = " << *partitions.get_hierarchy() << '\n';
    }
    const BLOCK block(out, "IPARTITIONS ");
    for (int i = 0; i < n_partitions; ++i) print_partition(out, partitions, i);
    return out;
}

}  // namespace UTIL

std::unique_ptr<UTIL::IHIERARCHY::IPARTITIONS> util_create_partitions(const UTIL::IHIERARCHY* hierarchy) {
    return std::make_unique<UTIL::PARTITIONS>(hierarchy);
}
