/*
 * Keeps the mux type and input of edges in ordered maps, one for the top partition and one for
 * each other partition. Calls that take a whole edge first go through `locate`, which asks the
 * borrowed partitions where the edge lies and, inside a partition, gets its nodes as offsets. Each
 * map starts open for adding and is closed by `end_add` or by reading a record. Adding needs an
 * open map, and looking up a subedge needs a closed one.
 */
#include "util/util_edgemap.h"

#include <map>
#include <ostream>
#include <vector>

#include <trnvek/pb/edgemap.pb.h>

#include "util/util_error.h"
#include "util/util_hierarchy_path.h"
#include "util/util_indent.h"

namespace UTIL {
namespace {

using IPARTITIONS = IHIERARCHY::IPARTITIONS;

// How many edges PRINT_DETAILED lists before it breaks off with dots.
constexpr size_t DETAILED_PRINT_EDGES = 18;

/// The edges of one partition.
struct EDGES {
    const EDGEINFO* find(const IEDGEMAP::EDGE& edge) const {
        const auto found = m_infos.find(edge);
        return found != m_infos.end() ? &found->second : nullptr;
    }

    // Null for a duplicate, whose first info stays as it was. The returned pointer survives later
    // additions, because a std::map does not move its entries.
    const EDGEINFO* add(const IEDGEMAP::EDGE& edge, const EDGEINFO& info) {
        const auto [entry, is_new] = m_infos.try_emplace(edge, info);
        return is_new ? &entry->second : nullptr;
    }

    // If a record repeats an edge, its first info wins, as the result of `add` is ignored. The map
    // is closed afterwards, even if there were no records.
    template <class RECORDS>
    void read(const RECORDS& records) {
        for (const auto& record : records) {
            add({record.node1(), record.node2()},
                {static_cast<uint16_t>(record.mux_type()), static_cast<uint16_t>(record.mux_input())});
        }
        m_add_ok = false;
    }

    // Writes in ascending order of edges, so equal maps give equal lists whatever the order of
    // adding was.
    template <class RECORDS>
    void write(RECORDS* records) const {
        for (const auto& [edge, info] : m_infos) {
            auto* record = records->Add();
            record->set_node1(static_cast<uint32_t>(edge.first));
            record->set_node2(static_cast<uint32_t>(edge.second));
            record->set_mux_type(info.get_mux_type());
            record->set_mux_input(info.get_mux_input());
        }
    }

    std::map<IEDGEMAP::EDGE, EDGEINFO> m_infos;
    // Cleared once adding has ended, and not set again for the same map.
    bool m_add_ok = true;
};

class EDGEMAP final : public IEDGEMAP_BUILDER {
public:
    // One map for each partition index, the top one included, so that an index needs no shift.
    explicit EDGEMAP(const IPARTITIONS* partitions)
        : m_partitions(partitions), m_subedge_maps(partitions->get_n_partitions()) {}

    const IPARTITIONS* get_partitions() const override { return m_partitions; }

    // If occurrences of a partition start at nodes 100 and 200, the edges 103->107 and 203->207
    // both give the subedge 3->7, and only the occurrence tells them apart.
    PARTITION_INDEX get_partition(const EDGE& edge, SUBEDGE* subedge, OCCURENCE_INDEX* occurence) const override {
        PARTITION_NODES nodes;
        const PARTITION_INDEX partition_index = m_partitions->get_edge_partition(&nodes, edge.first, edge.second);
        if (partition_index != IPARTITIONS::TOP_PARTITION && partition_index != IPARTITIONS::PARTITION_INDEX_INVALID) {
            *subedge = {nodes.m_offset1, nodes.m_offset2};
            *occurence = static_cast<OCCURENCE_INDEX>(nodes.m_occurence_id);
        }
        return partition_index;
    }

    const IEDGEINFO* find(const EDGE& edge) const override {
        const auto [partition_index, subedge] = locate(edge);
        // Has to come before the lookup of a subedge, which takes only the index of an existing
        // partition.
        if (partition_index == IPARTITIONS::PARTITION_INDEX_INVALID) return nullptr;
        if (partition_index == IPARTITIONS::TOP_PARTITION) return m_edge_map.find(edge);
        return find_subedge(partition_index, subedge);
    }

    const IEDGEINFO* find_subedge(PARTITION_INDEX partition_index, const SUBEDGE& subedge) const override {
        // Index 0 is the top partition, whose edges are not among the subedge maps. An index past
        // the last partition makes `at` throw.
        TRN_CHECK(partition_index > 0);
        const EDGES& subedges = m_subedge_maps.at(partition_index);
        TRN_CHECK_TEXT(!subedges.m_add_ok, "!m_subedge_map_add_ok");
        return subedges.find(subedge);
    }

    // Nothing to prepare: the maps are open from their construction.
    void begin_add() override {}

    // Closes one partition only; the others still take edges.
    void end_add(PARTITION_INDEX partition_index) override {
        const bool is_top = partition_index == IPARTITIONS::TOP_PARTITION;
        (is_top ? m_edge_map : m_subedge_maps.at(partition_index)).m_add_ok = false;
    }

    const IEDGEINFO* add_subedge(PARTITION_INDEX partition_index, const SUBEDGE& subedge,
                                 const SUBEDGEINFO& info) override {
        TRN_CHECK(partition_index > 0);
        EDGES& subedges = m_subedge_maps.at(partition_index);
        TRN_CHECK_TEXT(subedges.m_add_ok, "m_subedge_map_add_ok");
        return subedges.add(subedge, info);
    }

    // Outside the top partition, the edge is stored by its offsets. Adding the matching edge of a
    // second occurrence therefore counts as a duplicate and returns null.
    const IEDGEINFO* add_edge(const EDGE& edge, const EDGEINFO& info) override {
        const auto [partition_index, subedge] = locate(edge);
        TRN_CHECK(partition_index != IPARTITIONS::PARTITION_INDEX_INVALID);
        if (partition_index != IPARTITIONS::TOP_PARTITION) return add_subedge(partition_index, subedge, info);
        TRN_CHECK_TEXT(m_edge_map.m_add_ok, "m_edge_map_add_ok");
        return m_edge_map.add(edge, info);
    }

    bool read(std::istream& in, int format) override {
        return util_read_records(in, [&](RECORD_INPUT* input) { return read(input, format); });
    }

    bool read(RECORD_INPUT* input, int format) override {
        TRN_CHECK_TEXT(m_edge_map.m_infos.empty() && m_edge_map.m_add_ok,
                       "m_edge_map.size() == 0 && m_edge_map_add_ok == true");
        ::PB::UTIL::EDGEMAP record;
        // The steps below run even if this returns false, so the top map is closed either way and
        // the check above rejects a second read.
        const bool has_record = util_read_message(input, &record, format);
        m_edge_map.read(record.edges());
        // The constructor has made a map for each partition already. Without clearing them, the
        // stored maps would be appended behind them and no longer sit at their partition's index.
        m_subedge_maps.clear();
        for (const auto& subedge_map : record.subedge_maps()) {
            m_subedge_maps.emplace_back().read(subedge_map.subedges());
        }
        return has_record;
    }

    bool write(std::ostream& out, int format) override {
        ::PB::UTIL::EDGEMAP record;
        m_edge_map.write(record.mutable_edges());
        // Writes the empty first map too, since a map's position in the record is all that tells
        // its partition when it is read back.
        for (const EDGES& subedges : m_subedge_maps) subedges.write(record.add_subedge_maps()->mutable_subedges());
        return util_write_message(record, out, format);
    }

    void print(std::ostream& out) const {
        const int mode = util_get_print_mode(out);
        const BLOCK block(out, mode == PRINT_STATISTICS ? "IEDGEMAP_STATISTICS " : "IEDGEMAP ");
        if (mode == PRINT_STATISTICS) return;
        print_edge_map(out, mode);

        const BLOCK subedge_maps(out, "m_subedge_maps = ");
        // Starts at 1 to pass over the unused map of the top partition.
        for (size_t index = 1; index < m_subedge_maps.size(); ++index) {
            print_size(out, static_cast<PARTITION_INDEX>(index), m_subedge_maps[index]);
            out << '\n';
        }
    }

private:
    // The subedge has a meaning only for a valid partition other than the top one; otherwise it
    // stays a pair of zeros. The occurrence is dropped, because the info does not depend on it.
    std::pair<PARTITION_INDEX, SUBEDGE> locate(const EDGE& edge) const {
        SUBEDGE subedge;
        OCCURENCE_INDEX occurence = 0;
        const PARTITION_INDEX partition_index = get_partition(edge, &subedge, &occurence);
        return {partition_index, subedge};
    }

    void print_size(std::ostream& out, PARTITION_INDEX partition_index, const EDGES& edges) const {
        out << '(' << m_partitions->get_module_name(partition_index) << ": " << edges.m_infos.size() << ')';
    }

    // The node must lie within the hierarchy: one without a path is an internal error, even while
    // printing.
    void print_node(std::ostream& out, NODE node) const {
        const IHIERARCHY& hierarchy = *m_partitions->get_hierarchy();
        HPATH path(&hierarchy);
        const MODULE_INDEX module = hierarchy.get_path(&path, node);
        TRN_CHECK_TEXT(module != MODULE_INDEX_INVALID,
                       "hierarchy.get_path(path, node) != IHIERARCHY::IMODULES::MODULE_INDEX_INVALID");
        out << '[' << node << ':' << path << ']';
    }

    // Modes below PRINT_DETAILED get the size alone, PRINT_DETAILED a limited list, and modes
    // above it the whole list.
    void print_edge_map(std::ostream& out, int mode) const {
        const BLOCK block(out, "m_edge_map = ");
        print_size(out, IPARTITIONS::TOP_PARTITION, m_edge_map);
        if (mode < PRINT_DETAILED) return;

        const BLOCK list(out);
        size_t n_lines = 0;
        for (const auto& [edge, info] : m_edge_map.m_infos) {
            print_node(out << '{', edge.first);
            print_node(out << "->", edge.second);
            out << "},\n";
            // The count includes the line just written, so the list stops after the 18th edge.
            if (++n_lines == DETAILED_PRINT_EDGES && mode == PRINT_DETAILED) {
                out << "...\n";
                break;
            }
        }
    }

    const IPARTITIONS* m_partitions;
    // By partition. The first stays empty: the top partition's edges are in `m_edge_map`.
    std::vector<EDGES> m_subedge_maps;
    // Keyed by whole nodes, not by offsets.
    EDGES m_edge_map;
};

}  // namespace

// Works for EDGEMAP alone: the cast throws std::bad_cast for another implementation of the
// interface.
std::ostream& operator<<(std::ostream& out, const IEDGEMAP& edgemap) {
    dynamic_cast<const EDGEMAP&>(edgemap).print(out);
    return out;
}

}  // namespace UTIL

std::unique_ptr<UTIL::IEDGEMAP_BUILDER> util_create_edgemap(const UTIL::IHIERARCHY::IPARTITIONS* partitions) {
    return std::make_unique<UTIL::EDGEMAP>(partitions);
}
