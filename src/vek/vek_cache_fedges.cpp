#include "vek/vek_cache_fedges.h"

#include <algorithm>
#include <array>
#include <functional>
#include <iostream>
#include <memory>

#include <absl/numeric/bits.h>

#include "util/util_bits.h"
#include "util/util_hierarchy.h"

namespace {

/// Turns hybrid subnodes of one module into RTL ones, given in ascending order: it keeps the occurrences that hold the
/// last subnode, and descends from the innermost one that holds the next. It gives up, with INVALID_NODE, where
/// `get_path` and `get_node` would fail.
class ASCENDING_CONVERTER {
public:
    ASCENDING_CONVERTER(UTIL::MODULE_INDEX module, const UTIL::IHIERARCHY& hybrid, const UTIL::IHIERARCHY& rtl)
        : m_hybrid{hybrid, SHAPES(static_cast<size_t>(hybrid.get_modules()->get_n_modules()))},
          m_rtl{rtl, SHAPES(static_cast<size_t>(rtl.get_modules()->get_n_modules()))} {
        const SHAPE& shape = shape_of(m_hybrid, module);
        m_frames.push_back({&shape, &shape_of(m_rtl, module), 0, shape.num_nodes, 0});
    }

    UTIL::NODE convert(UTIL::NODE hybrid_subnode) {
        while (m_frames.size() > 1 && hybrid_subnode >= m_frames.back().hybrid_end) m_frames.pop_back();
        if (hybrid_subnode >= m_frames.back().hybrid_end) return UTIL::INVALID_NODE;
        for (;;) {
            FRAME& frame = m_frames.back();
            if (frame.rtl == nullptr) return UTIL::INVALID_NODE;
            const UTIL::NODE offset = hybrid_subnode - frame.hybrid_node;
            if (offset == 0) return frame.rtl_node;
            const SHAPE& hybrid = *frame.hybrid;
            if (offset >= hybrid.first_port) return frame.rtl_node + frame.rtl->first_port + offset - hybrid.first_port;

            // The subnode lies beyond the instances that held those before it, most often in the next of them and
            // else soon after: the range to search doubles from there until it ends beyond the subnode.
            const std::vector<UTIL::NODE>& starts = hybrid.instance_nodes;
            size_t instance = frame.next_instance;
            size_t step = 1;
            while (instance + step < starts.size() && starts[instance + step] <= offset) {
                instance += step;
                step *= 2;
            }
            const auto after = std::upper_bound(
                starts.begin() + static_cast<ptrdiff_t>(instance) + 1,
                starts.begin() + static_cast<ptrdiff_t>(std::min(instance + step, starts.size())), offset);
            instance = static_cast<size_t>(after - starts.begin() - 1);
            frame.next_instance = instance + 1;
            const SHAPE& child = shape_of(m_hybrid, hybrid.instance_modules[instance]);
            const UTIL::NODE child_node = frame.hybrid_node + hybrid.instance_nodes[instance];
            const SHAPE& rtl = *frame.rtl;
            const bool is_in_rtl = instance < rtl.instance_nodes.size();
            m_frames.push_back({&child, is_in_rtl ? &shape_of(m_rtl, rtl.instance_modules[instance]) : nullptr,
                                child_node, child_node + child.num_nodes,
                                is_in_rtl ? frame.rtl_node + rtl.instance_nodes[instance] : UTIL::INVALID_NODE});
        }
    }

private:
    /// Where the instances and ports of a module lie in one of its occurrences, counted from its node.
    struct SHAPE {
        std::vector<UTIL::NODE> instance_nodes;
        std::vector<UTIL::MODULE_INDEX> instance_modules;
        UTIL::NODE first_port = 0;
        UTIL::NODE num_nodes = 0;
    };

    /// By module index, those that were needed so far, which are few of the modules where each tile has one of its own.
    using SHAPES = std::vector<std::unique_ptr<SHAPE>>;

    struct HIERARCHY {
        const UTIL::IHIERARCHY& hierarchy;
        SHAPES shapes;
    };

    /// An occurrence that holds the last subnode, in both hierarchies; `rtl` is null if the RTL one has no such
    /// occurrence.
    struct FRAME {
        const SHAPE* hybrid;
        const SHAPE* rtl;
        UTIL::NODE hybrid_node;
        UTIL::NODE hybrid_end;
        UTIL::NODE rtl_node;
        /// The first of its instances that may hold the next subnode.
        size_t next_instance = 0;
    };

    static const SHAPE& shape_of(HIERARCHY& in, UTIL::MODULE_INDEX module) {
        const std::unique_ptr<SHAPE>& shape = in.shapes.at(module);
        return shape != nullptr ? *shape : add_shape(in, module);
    }

    static const SHAPE& add_shape(HIERARCHY& in, UTIL::MODULE_INDEX module) {
        std::unique_ptr<SHAPE>& shape = in.shapes.at(module);
        shape = std::make_unique<SHAPE>();
        const int n_instances = in.hierarchy.get_modules()->get_module(static_cast<int>(module)).get_n_instances();
        for (int instance = 0; instance < n_instances; ++instance) {
            UTIL::MODULE_INDEX child = UTIL::MODULE_INDEX_INVALID;
            shape->instance_nodes.push_back(
                in.hierarchy.get_instance_node(&child, module, 0, static_cast<UTIL::INSTANCE_INDEX>(instance)));
            shape->instance_modules.push_back(child);
        }
        shape->first_port = in.hierarchy.get_port_node(module, 0, 0);
        shape->num_nodes = UTIL::count_nodes(in.hierarchy, module);
        return *shape;
    }

    HIERARCHY m_hybrid;
    HIERARCHY m_rtl;
    std::vector<FRAME> m_frames;
};

UTIL::EC_SUBNODE to_ec_subnode(UTIL::NODE subnode) {
    return subnode != UTIL::INVALID_NODE ? static_cast<UTIL::EC_SUBNODE>(subnode) : UTIL::EC_NO_SUBNODE;
}

}  // namespace

VEK_CACHE_FEDGES::VEK_CACHE_FEDGES(const VEK_CACHED_EDGES& edges, UTIL::MODULE_INDEX module,
                                   const UTIL::IHIERARCHY& hybrid_hierarchy, const UTIL::IHIERARCHY& rtl_hierarchy)
    : m_edges(edges), m_module(module), m_hybrid(hybrid_hierarchy), m_rtl(rtl_hierarchy), m_path(&hybrid_hierarchy) {
    number_ends();
    order_subnodes();
    convert_outputs();
}

void VEK_CACHE_FEDGES::number_ends() {
    // The ends lie in the module, but one beyond it makes the bitmap longer, to be reported when it is converted.
    m_is_end.resize(size_t{UTIL::count_nodes(m_hybrid, m_module)} / WORD_BITS + 1);
    const auto mark = [&](uint32_t end) {
        const size_t word = end / WORD_BITS;
        if (word >= m_is_end.size()) m_is_end.resize(word + 1);
        m_is_end[word] |= uint64_t{1} << end % WORD_BITS;
    };
    for (const VEK_CACHED_EDGE& edge : m_edges) {
        mark(edge.from);
        mark(edge.to);
        if (edge.output != edge.to && m_outputs.try_emplace(edge.output, UTIL::INVALID_NODE).second) {
            m_output_order.push_back(edge.output);
        }
    }
    m_ends_before.resize(m_is_end.size());
    uint32_t n_ends = 0;
    for (size_t word = 0; word < m_is_end.size(); ++word) {
        m_ends_before[word] = n_ends;
        n_ends += static_cast<uint32_t>(UTIL::count_bits(m_is_end[word]));
    }
    if (m_edges.empty()) return;

    // Those that it cannot convert are converted again, to be reported.
    ASCENDING_CONVERTER converter(m_module, m_hybrid, m_rtl);
    m_subnodes.reserve(n_ends);
    for (size_t word = 0; word < m_is_end.size(); ++word) {
        for (uint64_t bits = m_is_end[word]; bits != 0; bits &= bits - 1) {
            const UTIL::NODE end = word * WORD_BITS + absl::countr_zero(bits);
            const UTIL::NODE subnode = converter.convert(end);
            m_subnodes.push_back(to_ec_subnode(subnode != UTIL::INVALID_NODE ? subnode : convert(end)));
        }
    }
}

// Ends that fail to convert all become EC_NO_SUBNODE, and so one node.
void VEK_CACHE_FEDGES::order_subnodes() {
    if (std::adjacent_find(m_subnodes.begin(), m_subnodes.end(), std::greater_equal<>()) == m_subnodes.end()) return;
    std::vector<UTIL::EC_SUBNODE> sorted = m_subnodes;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    m_index_of_rank.reserve(m_subnodes.size());
    for (const UTIL::EC_SUBNODE subnode : m_subnodes) {
        m_index_of_rank.push_back(
            static_cast<uint32_t>(std::lower_bound(sorted.begin(), sorted.end(), subnode) - sorted.begin()));
    }
    m_subnodes = std::move(sorted);
}

// In the order of the edges, so that those that fail are reported in that order.
void VEK_CACHE_FEDGES::convert_outputs() {
    for (const uint32_t output : m_output_order) m_outputs[output] = convert(output);
}

uint32_t VEK_CACHE_FEDGES::index_of(uint32_t hybrid_subnode) const {
    const size_t word = hybrid_subnode / WORD_BITS;
    const uint64_t below = (uint64_t{1} << hybrid_subnode % WORD_BITS) - 1;
    const auto rank = m_ends_before[word] + static_cast<uint32_t>(UTIL::count_bits(m_is_end[word] & below));
    return m_index_of_rank.empty() ? rank : m_index_of_rank[rank];
}

UTIL::NODE VEK_CACHE_FEDGES::mux_output_of(const VEK_CACHED_EDGE& edge) const {
    return edge.output != edge.to ? m_outputs.at(edge.output) : UTIL::INVALID_NODE;
}

// The edges of one path follow each other, and share their destination and mux output.
void VEK_CACHE_FEDGES::for_each(absl::FunctionRef<void(absl::Span<const UTIL::EC_NUMBERED_FEDGE>)> visit) const {
    if (m_edges.empty()) return;
    const VEK_CACHED_EDGE* run = &m_edges.front();
    uint32_t to_index = index_of(run->to);
    UTIL::NODE output = mux_output_of(*run);
    std::array<UTIL::EC_NUMBERED_FEDGE, BATCH_EDGES> batch;
    size_t n_batched = 0;
    for (const VEK_CACHED_EDGE& edge : m_edges) {
        // The splitter gives the index back as a signed 16-bit number.
        if (edge.path_index > INT16_MAX) TRN_FAIL("A mux has more than %d paths", INT16_MAX + 1);
        if (edge.to != run->to || edge.output != run->output) {
            run = &edge;
            to_index = index_of(edge.to);
            output = mux_output_of(edge);
        }
        batch[n_batched++] = {index_of(edge.from), to_index, static_cast<uint16_t>(edge.path_index), 0, output};
        if (n_batched == batch.size()) {
            visit(batch);
            n_batched = 0;
        }
    }
    if (n_batched != 0) visit({batch.data(), n_batched});
}

void VEK_CACHE_FEDGES::for_each_run(absl::FunctionRef<void(const UTIL::EC_NUMBERED_RUN&)> visit) const {
    for (auto edge = m_edges.begin(); edge != m_edges.end();) {
        const VEK_CACHED_EDGE& run = *edge;
        uint32_t n_edges = 0;
        for (; edge != m_edges.end() && edge->to == run.to && edge->output == run.output; ++edge) ++n_edges;
        visit({index_of(run.to), 0, mux_output_of(run), n_edges});
    }
}

UTIL::NODE VEK_CACHE_FEDGES::convert(UTIL::NODE hybrid_subnode) const {
    if (m_hybrid.get_path(&m_path, hybrid_subnode, m_module) == UTIL::MODULE_INDEX_INVALID) {
        report("WARNING: Unable to convert hybrid_subnode to legal path: ", hybrid_subnode);
        return UTIL::INVALID_NODE;
    }
    const UTIL::NODE subnode = m_rtl.get_node(m_path);
    if (subnode == UTIL::INVALID_NODE) report("WARNING: Unable to convert hybrid path to rtl path: ", hybrid_subnode);
    return subnode;
}

void VEK_CACHE_FEDGES::report(const char* warning, UTIL::NODE hybrid_subnode) const {
    std::cout << warning << "\nbase_module_index = " << m_module << "\nhybrid_subnode = " << hybrid_subnode
              << "\nhybrid_path = " << m_path << "\nbase_module_index = " << m_path.get_base_module_index() << '\n';
    report_steps();
    std::cout << std::flush;
}

void VEK_CACHE_FEDGES::report_steps() const {
    const UTIL::IHIERARCHY::IMODULES& hybrid_modules = *m_hybrid.get_modules();
    const UTIL::IHIERARCHY::IMODULES& rtl_modules = *m_rtl.get_modules();
    auto module = static_cast<int>(m_module);
    std::cout << "hybrid_base_module = " << hybrid_modules.get_module(module) << '\n';
    for (int step = 0; step < m_path.get_n_instances(); ++step) {
        const auto index = static_cast<int>(m_path.get_instance(step));
        const UTIL::IHIERARCHY::IINSTANCE& instance = hybrid_modules.get_module(module).get_instance(index);
        module = static_cast<int>(m_hybrid.get_module_index(instance.get_module_name()));
        std::cout << "instance_index = " << index << "\nhybrid_instance = " << instance.get_name()
                  << "\nhybrid_module = " << instance.get_module_name() << "\nhybrid_module_index = " << module << '\n';
        if (module < rtl_modules.get_n_modules()) {
            std::cout << "rtl module = " << rtl_modules.get_module(module) << '\n';
        } else {
            std::cout << "ERROR: Unable to find rtl module with mi = " << module << '\n';
        }
    }
    std::cout << "hybrid_port_index = " << m_path.get_port() << '\n';
}
