#include "util/util_nodemap64.h"

#include <algorithm>
#include <memory_resource>
#include <optional>
#include <ostream>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/container/inlined_vector.h>

#include <trnvek/pb/nodemap.pb.h>

#include "util/util_aliases.h"
#include "util/util_error.h"
#include "util/util_gid_builder.h"
#include "util/util_gid_packing.h"
#include "util/util_hierarchy.h"
#include "util/util_hierarchy_path.h"
#include "util/util_huge_pages.h"
#include "util/util_indent.h"
#include "util/util_maps.h"
#include "util/util_node_table.h"
#include "util/util_row_records.h"

namespace UTIL {
namespace {

using PB_HEADER = ::PB::UTIL::NODEMAP64;
using PB_CELL = ::PB::UTIL::KEY_NODES64;
using PB_CNODE = ::PB::UTIL::KEY_NODE64;

constexpr uint32_t UNSET = UINT32_MAX;
constexpr size_t DETAILED_PRINT_NODES = 34;

struct ADDED_NODE {
    uint64_t m_key;
    NODE m_node;
};

/// A GID of a cell, by its key, the node that it was added with, and that node's driver.
struct CNODE {
    uint64_t m_key;
    NODE m_cached;
    NODE m_driver;
};

/// The entries of a cell by ascending key, in 16 bytes each. The first entry of a key is what its GID names.
/// Any further ones give the same GID to more nodes: those that were added with it later, and the other drivers of a
/// net. They are stored apart, after the first ones.
///
/// Most nodes drive their own nets, so only a driver that is another node is kept, apart from the entries, and the bits
/// of its entry's key that no key uses number it. A copy takes no more room than its entries.
class CELL {
public:
    CELL() = default;
    /// A copy whose entries take their memory from `memory`.
    CELL(const CELL& other, std::pmr::memory_resource* memory)
        : m_entries(other.m_entries, memory), m_drivers(other.m_drivers, memory) {}

    bool empty() const { return m_entries.empty(); }
    size_t size() const { return m_entries.size(); }
    uint64_t get_key(size_t index) const { return get_key(m_entries[index]); }

    CNODE operator[](size_t index) const {
        const ENTRY& entry = m_entries[index];
        const uint64_t driver_number = entry.m_key_and_driver >> GID64_BITS::KEY_BITS;
        const NODE driver = driver_number == OWN_DRIVER ? entry.m_cached : m_drivers[driver_number - 1];
        return {get_key(entry), entry.m_cached, driver};
    }

    /// The first entry of that key, or none.
    std::optional<CNODE> find(uint64_t key) const {
        const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), key, has_lower_key);
        if (found == m_entries.end() || get_key(*found) != key) return std::nullopt;
        return (*this)[found - m_entries.begin()];
    }

    void clear() {
        m_entries.clear();
        m_drivers.clear();
    }
    void reserve(size_t n_entries) { m_entries.reserve(n_entries); }

    /// The key must be one that a GID can hold.
    void add(const CNODE& cnode) {
        const auto& [key, cached, driver] = cnode;
        TRN_CHECK(key <= GID64_BITS::KEY_MASK);
        uint64_t driver_number = OWN_DRIVER;
        if (driver != cached) {
            TRN_CHECK(m_drivers.size() < MAX_DRIVER_NUMBER);
            m_drivers.push_back(driver);
            driver_number = m_drivers.size();
        }
        m_entries.push_back({driver_number << GID64_BITS::KEY_BITS | key, cached});
    }

    /// Whether the keys ascend and each comes once.
    bool has_distinct_ascending_keys() const {
        const auto is_out_of_order = [](const ENTRY& a, const ENTRY& b) { return get_key(a) >= get_key(b); };
        return std::adjacent_find(m_entries.begin(), m_entries.end(), is_out_of_order) == m_entries.end();
    }

    /// Orders the entries by key, and those of one key as they were.
    void sort() {
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const ENTRY& a, const ENTRY& b) { return get_key(a) < get_key(b); });
    }

private:
    struct ENTRY {
        uint64_t m_key_and_driver;
        NODE m_cached;
    };

    // A driver's number counts from 1 in `m_drivers`.
    static constexpr uint64_t OWN_DRIVER = 0;
    static constexpr uint64_t MAX_DRIVER_NUMBER = UINT64_MAX >> GID64_BITS::KEY_BITS;

    static uint64_t get_key(const ENTRY& entry) { return entry.m_key_and_driver & GID64_BITS::KEY_MASK; }
    static bool has_lower_key(const ENTRY& entry, uint64_t key) { return get_key(entry) < key; }

    std::pmr::vector<ENTRY> m_entries;
    std::pmr::vector<NODE> m_drivers;
};

/// Hands out memory as the large arrays get it: on huge pages, from mappings of its own.
class LARGE_MEMORY final : public std::pmr::memory_resource {
private:
    void* do_allocate(size_t bytes, size_t /*alignment*/) override { return allocate_large(bytes); }
    void do_deallocate(void* memory, size_t bytes, size_t /*alignment*/) override { free_large(memory, bytes); }
    bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }
};

const auto has_lower_key = [](const auto& a, const auto& b) { return a.m_key < b.m_key; };

/// Orders the nodes by key, and those of one key as they came, with `buffer` to merge into. The nodes of a cell come
/// as a few ascending runs, about one from each kind of node, so merging neighbouring runs until one is left takes a
/// few passes over them where a sort from scratch takes several more.
void sort_by_key(std::vector<ADDED_NODE>& nodes, std::vector<ADDED_NODE>& buffer) {
    absl::InlinedVector<size_t, 16> run_starts;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (i == 0 || has_lower_key(nodes[i], nodes[i - 1])) run_starts.push_back(i);
    }
    run_starts.push_back(nodes.size());
    buffer.resize(nodes.size());
    while (run_starts.size() > 2) {
        // A run without a neighbour to merge with is copied as it is.
        size_t n_merged = 0;
        for (size_t run = 0; run + 1 < run_starts.size(); run += 2) {
            const auto begin = nodes.begin() + run_starts[run];
            const auto middle = nodes.begin() + run_starts[run + 1];
            const auto end = nodes.begin() + run_starts[std::min(run + 2, run_starts.size() - 1)];
            std::merge(begin, middle, middle, end, buffer.begin() + run_starts[run], has_lower_key);
            run_starts[n_merged++] = run_starts[run];
        }
        run_starts[n_merged++] = nodes.size();
        run_starts.resize(n_merged);
        nodes.swap(buffer);
    }
}

const auto is_same = [](const CNODE& a, const CNODE& b) {
    return a.m_key == b.m_key && a.m_cached == b.m_cached && a.m_driver == b.m_driver;
};

/// Whether the entry at `index` is the first of its key. Keys compare without decoding the rest of the entries.
bool is_first_of_key(const CELL& cell, size_t index) {
    return index == 0 || cell.get_key(index - 1) != cell.get_key(index);
}

template <class VISIT>
void for_each_gid(const CELL& cell, VISIT visit) {
    for (size_t i = 0; i < cell.size(); ++i) {
        if (is_first_of_key(cell, i)) visit(cell[i]);
    }
}

/// The entries that follow the first of their key, each once.
template <class VISIT>
void for_each_further_node(const CELL& cell, VISIT visit) {
    for (size_t i = 1; i < cell.size(); ++i) {
        if (!is_first_of_key(cell, i) && !is_same(cell[i - 1], cell[i])) visit(cell[i]);
    }
}

/// Reads the entries of a cell into `cell`, with `further` to hold those of the second list. False if the record does
/// not read, names a node past `n_nodes` or a type past `n_types`, lists a key twice, or gives a further node to a key
/// that it does not list.
bool read_cell(RECORD_INPUT* input, int format, NODE n_nodes, uint32_t n_types, CELL& cell, CELL& further) {
    cell.clear();
    further.clear();
    bool is_sound = true;
    const auto add_row = [&](const ROW& row) {
        const uint64_t key = row.m_values[PB_CNODE::kKeyFieldNumber];
        const NODE cached = row.m_values[PB_CNODE::kCachedNodeFieldNumber];
        const bool has_driver = row.m_present[PB_CNODE::kDriverNodeFieldNumber];
        const NODE driver = has_driver ? row.m_values[PB_CNODE::kDriverNodeFieldNumber] : cached;
        if (key > GID64_BITS::KEY_MASK || GID64_BITS::get_type_index(key) >= n_types ||
            std::max(cached, driver) >= n_nodes) {
            is_sound = false;
        } else {
            (row.m_list == PB_CELL::kKeyNodesFieldNumber ? cell : further).add({key, cached, driver});
        }
    };
    if (!read_rows(input, PB_CELL::default_instance(), format, add_row) || !is_sound) return false;

    // A file holds the keys ascending, each once, which one pass confirms.
    if (!cell.has_distinct_ascending_keys()) {
        cell.sort();
        if (!cell.has_distinct_ascending_keys()) return false;
    }
    if (further.empty()) return true;

    for (size_t i = 0; i < further.size(); ++i) {
        if (!cell.find(further.get_key(i))) return false;
    }
    // Each key's first entry stays first.
    for (size_t i = 0; i < further.size(); ++i) cell.add(further[i]);
    cell.sort();
    return true;
}

/// Finds the drivers of nodes, which must come by ascending GID.
class DRIVER_FINDER {
public:
    // Without aliases every node is its own driver.
    explicit DRIVER_FINDER(const IALIASES* aliases) : m_aliases(aliases) {}

    void append(CELL& cell, const ADDED_NODE& added) {
        const auto [key, node] = added;
        const NODE driver = m_aliases != nullptr ? m_aliases->get_driver(node) : INVALID_NODE;
        cell.add({key, node, driver != INVALID_NODE ? driver : node});
        if (driver == INVALID_NODE || !m_aliases->is_multiply_driven(node)) return;

        // No driver has a use for a GID of its net but the lowest and its own.
        const bool is_lowest = m_seen_nets.insert(driver).second;
        for (const NODE other : m_aliases->get_drivers(node)) {
            if (other != driver && (is_lowest || other == node)) cell.add({key, node, other});
        }
    }

private:
    const IALIASES* m_aliases;
    // By their first driver.
    absl::flat_hash_set<NODE> m_seen_nets;
};

class NODEMAP64 final : public INODEMAP_BUILDER {
public:
    const IHIERARCHY* get_hierarchy() const override { return m_hierarchy; }
    uint32_t get_nx() const override { return m_grid.m_nx; }
    uint32_t get_ny() const override { return m_grid.m_ny; }
    uint32_t get_nz() const override { return m_grid.m_nz; }

    GID64 get_gid(NODE node) const override;
    NODE get_node(GID64 gid) const override;
    bool get_nodes(NODE* cached_node, NODE* driver_node, GID64 gid) const override;

    void set_dimensions(uint32_t nx, uint32_t ny, uint32_t nz) override;
    void set_gid_builder(const IGID_BUILDER* gid_builder) override;
    void set_hierarchy(const IHIERARCHY* hierarchy) override;
    void add(GID64 gid, NODE node) override;
    void apply_aliases(const IALIASES& aliases) override;
    void seal() override;

    bool read(RECORD_INPUT* input, int format) override;
    bool read(std::istream& in, int format) override;
    bool write(std::ostream& out, int format) override;

    void print(std::ostream& out) const;

private:
    void check_no_dimensions() const { TRN_CHECK_TEXT(m_grid.m_nx == UNSET, "m_nx == (uint32_t) -1"); }
    void check_decodes(GID64 gid) const;
    /// Makes the GID's cell that of the nodes that follow, which must be one of the builder's grid.
    void enter_cell(GID64 gid);
    void fill_cells(const IALIASES* aliases);
    bool write_cells(RECORD_OUTPUT* output, int format) const;
    const NODE_TABLE<GID64>& get_node_to_gid() const;

    void print_node(std::ostream& out, NODE node) const { out << node << ':' << path_to(*m_hierarchy, node); }
    void print_node_to_gid(std::ostream& out, size_t max_lines) const;
    void print_cells(std::ostream& out) const;

    const IHIERARCHY* m_hierarchy = nullptr;
    const IGID_BUILDER* m_gid_builder = nullptr;
    std::unique_ptr<IGID_CONVERTER> m_gid_converter;
    GID_GRID m_grid{UNSET, UNSET, UNSET};

    // The cells that are read take their memory from here, a few huge pages at a time, and give it back all at once.
    // Millions of entries then take few page faults, and no allocation or release of their own.
    LARGE_MEMORY m_large_memory;
    std::pmr::monotonic_buffer_resource m_read_cells_memory{HUGE_PAGE_SIZE, &m_large_memory};
    // Both maps go by xyz index and leave out the empty cells. Nodes wait in the first until their drivers are known.
    absl::flat_hash_map<uint32_t, std::vector<ADDED_NODE>> m_added;
    absl::flat_hash_map<uint32_t, CELL> m_cells;
    std::vector<ADDED_NODE>* m_last_added = nullptr;
    uint32_t m_last_xyz_index = 0;
    // The cell before the last, to which the nodes often go back, and which then needs no lookup.
    std::vector<ADDED_NODE>* m_previous_added = nullptr;
    uint32_t m_previous_xyz_index = 0;
    // The number of GID types that the builder had when it was last asked.
    uint32_t m_n_decoding_types = 0;
    bool m_aliases_applied = false;
    bool m_seal = false;

    // Built on first use: neither writing the map nor splitting edges needs it.
    mutable std::optional<NODE_TABLE<GID64>> m_node_to_gid;
};

void NODEMAP64::set_dimensions(uint32_t nx, uint32_t ny, uint32_t nz) {
    check_no_dimensions();
    m_grid = {nx, ny, nz};
    m_grid.check_fits_gid();
}

void NODEMAP64::set_gid_builder(const IGID_BUILDER* gid_builder) {
    TRN_CHECK_NOT_NULL(gid_builder);
    m_gid_builder = gid_builder;
    m_gid_converter.reset(gid_builder->create_converter());
}

void NODEMAP64::set_hierarchy(const IHIERARCHY* hierarchy) {
    TRN_CHECK_NULL(m_hierarchy);
    m_hierarchy = hierarchy;
}

void NODEMAP64::check_decodes(GID64 gid) const {
    TRN_CHECK_NOT_NULL(m_gid_converter);
    m_gid_converter->decode_gid64(gid.get_value());
}

void NODEMAP64::add(GID64 gid, NODE node) {
    TRN_CHECK(!m_seal);
    TRN_CHECK(!m_aliases_applied);
    TRN_CHECK_NOT_NULL(m_gid_converter);
    const uint64_t value = gid.get_value();
    // Nodes come cell by cell, so the cell of the last one is kept at hand, and looked at again only on a change.
    if (m_last_added == nullptr || GID64_BITS::get_xyz_index(value) != m_last_xyz_index) enter_cell(gid);
    // The builder's types only grow, and those that it has decode. Only a GID that may not goes through the converter,
    // which fails on it as a lookup would.
    const uint32_t type_index = GID64_BITS::get_type_index(value);
    if (type_index >= m_n_decoding_types) {
        m_n_decoding_types = static_cast<uint32_t>(m_gid_builder->get_gid_types()->get_n_gid_types());
        if (type_index >= m_n_decoding_types) check_decodes(gid);
    }
    m_last_added->push_back({GID64_BITS::get_key(value), node});
}

void NODEMAP64::enter_cell(GID64 gid) {
    // The builder's grid is set once, before any node comes, so the first node's cell checks it for all.
    if (m_added.empty()) {
        TRN_CHECK_TEXT(m_grid == m_gid_builder->get_grid(),
                       "The dimensions of the node map are not those of the GID map");
    }
    const uint32_t xyz_index = GID64_BITS::get_xyz_index(gid.get_value());
    if (xyz_index >= m_grid.get_n_cells()) check_decodes(gid);
    std::swap(m_previous_added, m_last_added);
    std::swap(m_previous_xyz_index, m_last_xyz_index);
    if (m_last_added != nullptr && m_last_xyz_index == xyz_index) return;
    const size_t n_cells = m_added.size();
    m_last_added = &m_added[xyz_index];
    m_last_xyz_index = xyz_index;
    // A vector stays where it is until another cell joins the map, which happens only here.
    if (m_added.size() != n_cells) m_previous_added = nullptr;
}

void NODEMAP64::apply_aliases(const IALIASES& aliases) {
    TRN_CHECK(!m_seal);
    TRN_CHECK(!m_aliases_applied);
    fill_cells(&aliases);
    m_aliases_applied = true;
}

void NODEMAP64::seal() {
    TRN_CHECK(!m_seal);
    if (!m_aliases_applied) fill_cells(nullptr);
    m_seal = true;
}

void NODEMAP64::fill_cells(const IALIASES* aliases) {
    DRIVER_FINDER finder(aliases);
    std::vector<ADDED_NODE> buffer;
    for (const uint32_t xyz_index : sorted_keys(m_added)) {
        // Moved out, so that the cells that follow can reuse its memory.
        std::vector<ADDED_NODE> nodes = std::move(m_added.at(xyz_index));
        sort_by_key(nodes, buffer);
        CELL cell;
        cell.reserve(nodes.size());
        for (const ADDED_NODE& added : nodes) finder.append(cell, added);
        m_cells.emplace(xyz_index, std::move(cell));
    }
    m_added.clear();
    m_last_added = nullptr;
    m_previous_added = nullptr;
}

const NODE_TABLE<GID64>& NODEMAP64::get_node_to_gid() const {
    TRN_CHECK(m_seal);
    if (m_node_to_gid) return *m_node_to_gid;

    NODE_TABLE<GID64> node_to_gid;
    const std::vector<uint32_t> xyz_indexes = sorted_keys(m_cells);
    // The first GID that a driver gets stays, so its own goes ahead of those of its aliases.
    for (const bool own_gids : {true, false}) {
        for (const uint32_t xyz_index : xyz_indexes) {
            const CELL& cell = m_cells.at(xyz_index);
            for (size_t i = 0; i < cell.size(); ++i) {
                const auto [key, cached, driver] = cell[i];
                if ((cached == driver) != own_gids) continue;
                node_to_gid.find_or_add(driver, GID64(GID64_BITS::compose(xyz_index, key)));
            }
        }
    }
    return m_node_to_gid.emplace(std::move(node_to_gid));
}

GID64 NODEMAP64::get_gid(NODE node) const {
    const GID64* gid = get_node_to_gid().find(node);
    return gid != nullptr ? *gid : GID64();
}

NODE NODEMAP64::get_node(GID64 gid) const {
    NODE cached_node = INVALID_NODE;
    NODE driver_node = INVALID_NODE;
    get_nodes(&cached_node, &driver_node, gid);
    return driver_node;
}

bool NODEMAP64::get_nodes(NODE* cached_node, NODE* driver_node, GID64 gid) const {
    TRN_CHECK(m_seal);
    check_decodes(gid);
    const auto found = m_cells.find(GID64_BITS::get_xyz_index(gid.get_value()));
    if (found == m_cells.end()) return false;

    const std::optional<CNODE> cnode = found->second.find(GID64_BITS::get_key(gid.get_value()));
    if (!cnode) return false;
    *cached_node = cnode->m_cached;
    *driver_node = cnode->m_driver;
    return true;
}

bool NODEMAP64::read(std::istream& in, int format) {
    return util_read_records(in, [&](RECORD_INPUT* input) { return read(input, format); });
}

bool NODEMAP64::read(RECORD_INPUT* input, int format) {
    check_no_dimensions();
    TRN_CHECK_NOT_NULL(m_gid_converter);
    PB_HEADER header;
    if (!util_read_message(input, &header, format)) return false;
    m_grid = {header.nx(), header.ny(), header.nz()};
    if (!(m_grid == m_gid_builder->get_grid())) return false;

    const NODE n_nodes = m_hierarchy != nullptr ? count_nodes(*m_hierarchy, TOP_MODULE) : INVALID_NODE;
    const auto n_types = static_cast<uint32_t>(m_gid_builder->get_gid_types()->get_n_gid_types());
    // Each cell is read into the same buffers, which soon need no more room, and then stored in as much as it takes.
    CELL cell;
    CELL further;
    for (uint32_t xyz_index = 0; xyz_index < m_grid.get_n_cells(); ++xyz_index) {
        if (!read_cell(input, format, n_nodes, n_types, cell, further)) return false;
        if (!cell.empty()) m_cells.try_emplace(xyz_index, cell, &m_read_cells_memory);
    }
    seal();
    return true;
}

bool NODEMAP64::write(std::ostream& out, int format) {
    TRN_CHECK_TEXT(m_grid.m_nx != UNSET, "m_nx != (uint32_t) -1");
    TRN_CHECK(m_seal);
    PB_HEADER header;
    header.set_nx(m_grid.m_nx);
    header.set_ny(m_grid.m_ny);
    header.set_nz(m_grid.m_nz);
    return util_write_records(out, [&](RECORD_OUTPUT* output) {
        return util_write_message(header, output, format) && write_cells(output, format);
    });
}

bool NODEMAP64::write_cells(RECORD_OUTPUT* output, int format) const {
    ROW_WRITER writer(output, PB_CELL::default_instance(), format);
    const auto add_row = [&](int list, const CNODE& cnode) {
        if (cnode.m_driver == cnode.m_cached) {
            writer.add(list, {cnode.m_key, cnode.m_cached});
        } else {
            writer.add(list, {cnode.m_key, cnode.m_cached, cnode.m_driver});
        }
    };
    for (uint32_t xyz_index = 0; xyz_index < m_grid.get_n_cells(); ++xyz_index) {
        const auto found = m_cells.find(xyz_index);
        if (found != m_cells.end()) {
            for_each_gid(found->second, [&](const CNODE& cnode) { add_row(PB_CELL::kKeyNodesFieldNumber, cnode); });
            for_each_further_node(found->second,
                                  [&](const CNODE& cnode) { add_row(PB_CELL::kMoreNodesFieldNumber, cnode); });
        }
        if (!writer.end_record()) return false;
    }
    return true;
}

void NODEMAP64::print(std::ostream& out) const {
    TRN_CHECK_TEXT(m_hierarchy != nullptr, "nodemap.m_hierarchy != NULL");
    const int mode = util_get_print_mode(out);
    const BLOCK block(out, mode == PRINT_STATISTICS ? "INODEMAP_STATISTICS " : "INODEMAP ");
    out << "m_nx = " << m_grid.m_nx << "\nm_ny = " << m_grid.m_ny << "\nm_nz = " << m_grid.m_nz << '\n';
    if (mode == PRINT_STATISTICS) return;

    out << "m_node_to_gid = (" << get_node_to_gid().size() << ')';
    if (mode >= PRINT_DETAILED) print_node_to_gid(out, mode == PRINT_DETAILED ? DETAILED_PRINT_NODES : SIZE_MAX);
    out << "m_xyz_to_cnode_index = ";
    if (mode >= PRINT_DETAILED) print_cells(out);
}

void NODEMAP64::print_node_to_gid(std::ostream& out, size_t max_lines) const {
    absl::flat_hash_map<uint64_t, size_t> n_nodes_by_gid;
    get_node_to_gid().for_each([&](NODE, GID64 gid) { ++n_nodes_by_gid[gid.get_value()]; });

    const LINE_BLOCK block(out);
    size_t n_lines = 0;
    get_node_to_gid().for_each([&](NODE node, GID64 gid) {
        if (n_lines == max_lines) return;
        print_node(out << '[', node);
        // In this map's own terms: the stream operator of a GID follows the latest GID map of the process.
        m_gid_converter->decode_gid64(gid.get_value());
        out << "]->" << *m_gid_converter << (n_nodes_by_gid.at(gid.get_value()) > 1 ? "*\n" : "\n");
        if (++n_lines == max_lines) out << "...\n";
    });
}

void NODEMAP64::print_cells(std::ostream& out) const {
    const BLOCK block(out);
    for (const uint32_t xyz_index : sorted_keys(m_cells)) {
        for_each_gid(m_cells.at(xyz_index), [&](const CNODE& cnode) {
            print_node(out << "->[cached = ", cnode.m_cached);
            print_node(out << "],[driver = ", cnode.m_driver);
            out << "]\n";
        });
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const INODEMAP& nodemap) {
    dynamic_cast<const NODEMAP64&>(nodemap).print(out);
    return out;
}

}  // namespace UTIL

std::unique_ptr<UTIL::INODEMAP_BUILDER> util_create_nodemap64() {
    return std::make_unique<UTIL::NODEMAP64>();
}
