/*
 * Numbers the muxes inside blocks of a module hierarchy, and makes the attribute for a number when
 * it is wanted. MUX_OCCURENCES goes over the modules, masters first, and stores how many muxes
 * each contains and at which number each of its instances starts. get_number adds those starts
 * along a path, and create_attribute goes the opposite way, from number to path. TLBLOCK hands out
 * the attributes and keeps those it returns by reference. They point into data owned by
 * MUX_OCCURENCES, which therefore has to outlive them.
 */
#include "util/util_tlblock.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>

#include "util/util_hierarchy.h"
#include "util/util_hierarchy_path.h"
#include "util/util_indent.h"

namespace UTIL {
namespace {

class SUBATTRIBUTE final : public ISUBATTRIBUTE {
public:
    explicit SUBATTRIBUTE(SUBPATH subpath) : m_subpath(std::move(subpath)) {}

    const SUBPATH& get_subpath() const override { return m_subpath; }

private:
    SUBPATH m_subpath;
};

class SUBATTRIBUTES final : public ISUBATTRIBUTES {
public:
    explicit SUBATTRIBUTES(const std::vector<SUBPATH>& subpaths) : m_subattributes(subpaths.begin(), subpaths.end()) {}

    int get_n_subattributes() const override { return static_cast<int>(m_subattributes.size()); }
    // A negative index becomes a huge unsigned one, so at throws for it just as for one past the
    // end.
    const ISUBATTRIBUTE& get_subattribute(int index) const override { return m_subattributes.at(index); }

private:
    std::vector<SUBATTRIBUTE> m_subattributes;
};

class SUBATTRIBUTE_SETTING final : public ISUBATTRIBUTE_SETTING {
public:
    explicit SUBATTRIBUTE_SETTING(PATH_SETTINGS::value_type setting) : m_setting(setting) {}

    uint32_t get_subattribute_index() const override { return m_setting.first; }
    SYM get_setting() const override { return m_setting.second; }

private:
    PATH_SETTINGS::value_type m_setting;
};

class SUBATTRIBUTE_SETTINGS final : public ISUBATTRIBUTE_SETTINGS {
public:
    explicit SUBATTRIBUTE_SETTINGS(const PATH_SETTINGS& settings) : m_settings(settings.begin(), settings.end()) {}

    const ISUBATTRIBUTE_SETTING& get_subattribute_setting(int index) const override { return m_settings.at(index); }
    int get_n_subattribute_settings() const override { return static_cast<int>(m_settings.size()); }

private:
    std::vector<SUBATTRIBUTE_SETTING> m_settings;
};

}  // namespace

// What all occurrences of one mux module have in common, copied once from the store and shared by
// their attributes.
struct MUX_OCCURENCES::MUX {
    MUX(const ITLBLOCKS& store, MODULE_INDEX module)
        : module_index(module), mux_index(store.get_mux_index(module)), subattributes(store.get_subpaths(module)) {
        for (const PATH_SETTINGS& settings : store.get_settings(module)) path_settings.emplace_back(settings);
    }

    MODULE_INDEX module_index;
    MUX_INDEX mux_index;
    SUBATTRIBUTES subattributes;
    std::vector<SUBATTRIBUTE_SETTINGS> path_settings;
};

namespace {

class TLATTRIBUTE final : public ITLATTRIBUTE {
public:
    TLATTRIBUTE(const MUX_OCCURENCES::MUX* mux, HPATH path, uint32_t tlattribute_index, uint32_t tlblocks_index)
        : m_mux(mux),
          m_path(std::move(path)),
          m_tlattribute_index(tlattribute_index),
          m_tlblocks_index(tlblocks_index) {}

    MUX_INDEX get_mux_index() const override { return m_mux->mux_index; }
    MODULE_INDEX get_module_index() const override { return m_mux->module_index; }
    uint32_t get_tlattribute_index() const override { return m_tlattribute_index; }
    uint32_t get_tlblocks_index() const override { return m_tlblocks_index; }
    const IHIERARCHY::IPATH* get_path() const override { return &m_path; }
    NODE get_subnode() const override { return m_path.get_hierarchy()->get_node(m_path); }
    int get_n_path_settings() const override { return static_cast<int>(m_mux->path_settings.size()); }
    const ISUBATTRIBUTE_SETTINGS& get_path_settings(int path_index) const override {
        return m_mux->path_settings.at(path_index);
    }
    const ISUBATTRIBUTES& get_subattributes() const override { return m_mux->subattributes; }

private:
    const MUX_OCCURENCES::MUX* m_mux;
    HPATH m_path;
    uint32_t m_tlattribute_index;
    uint32_t m_tlblocks_index;
};

INSTANCE_INDEX count_instances(const IHIERARCHY& hierarchy, MODULE_INDEX module) {
    return hierarchy.get_modules()->get_module(static_cast<int>(module)).get_n_instances();
}

// get_instance_node writes the module that the instance is made from over the local parameter,
// which is then returned; the node itself is not needed here.
MODULE_INDEX master_of(const IHIERARCHY& hierarchy, MODULE_INDEX module, INSTANCE_INDEX instance) {
    hierarchy.get_instance_node(&module, module, 0, instance);
    return module;
}

/// The roots and all modules inside them, each once and after its masters.
std::vector<MODULE_INDEX> modules_bottom_up(const IHIERARCHY& hierarchy, const std::vector<MODULE_INDEX>& roots) {
    std::vector<bool> seen(hierarchy.get_modules()->get_n_modules());
    std::vector<MODULE_INDEX> modules;
    const auto reach = [&](MODULE_INDEX module) {
        if (!seen.at(module)) modules.push_back(module);
        seen[module] = true;
    };
    std::for_each(roots.begin(), roots.end(), reach);
    // reach appends to modules during the loop, so the loop goes by index and copies the element:
    // a reallocation would invalidate iterators and references.
    for (size_t next = 0; next < modules.size(); ++next) {
        const MODULE_INDEX module = modules[next];
        for (INSTANCE_INDEX i = 0, n = count_instances(hierarchy, module); i < n; ++i) {
            reach(master_of(hierarchy, module, i));
        }
    }
    // A module has more nodes than any of its masters.
    std::sort(modules.begin(), modules.end(),
              [&](MODULE_INDEX a, MODULE_INDEX b) { return count_nodes(hierarchy, a) < count_nodes(hierarchy, b); });
    // Modules with equal counts may stand in either order, since neither can contain the other.
    return modules;
}

void print_subattributes(std::ostream& out, const ISUBATTRIBUTES& subattributes) {
    const BLOCK block(out, "SUBATTRIBUTES ");
    for (int i = 0; i < subattributes.get_n_subattributes(); ++i) {
        out << '[' << i << "] = SUBATTRIBUTE {m_subpath = ";
        SEPARATOR slash("/");
        for (const SYM name : subattributes.get_subattribute(i).get_subpath()) out << slash << name;
        out << "}\n";
    }
}

void print_settings(std::ostream& out, int path_index, const ISUBATTRIBUTE_SETTINGS& settings) {
    const BLOCK block(out, "PATH[", path_index, "] ");
    for (int i = 0; i < settings.get_n_subattribute_settings(); ++i) {
        const ISUBATTRIBUTE_SETTING& setting = settings.get_subattribute_setting(i);
        out << "subattribute_index = " << setting.get_subattribute_index() << " setting = " << setting.get_setting()
            << '\n';
    }
}

}  // namespace

MUX_OCCURENCES::MUX_OCCURENCES(const ITLBLOCKS& store, const std::vector<MODULE_INDEX>& block_modules)
    : m_hierarchy(store.get_hierarchy()), m_modules(m_hierarchy->get_modules()->get_n_modules()) {
    for (const MODULE_INDEX module : modules_bottom_up(*m_hierarchy, block_modules)) number_module(store, module);
}

// Defined here, where MUX is complete, because destroying a unique_ptr to it needs the full type.
MUX_OCCURENCES::~MUX_OCCURENCES() = default;

// The module itself, if it is a mux, takes number 0; the muxes of its instances follow in instance
// order. The totals of the masters must be final by now. For a mux with three instances whose
// masters contain 1, 0 and 2 muxes, first_numbers becomes 1, 2, 2 and n_muxes 4. An instance
// without muxes thus shares its start with the next one.
void MUX_OCCURENCES::number_module(const ITLBLOCKS& store, MODULE_INDEX module) {
    MODULE_INFO& info = m_modules[module];
    if (store.get_mux_index(module) != MUX_INDEX_INVALID) {
        info.mux = std::make_unique<MUX>(store, module);
        info.n_muxes = 1;
    }
    info.first_numbers.resize(count_instances(*m_hierarchy, module));
    for (INSTANCE_INDEX i = 0; i < info.first_numbers.size(); ++i) {
        info.first_numbers[i] = info.n_muxes;
        info.n_muxes += m_modules[master_of(*m_hierarchy, module, i)].n_muxes;
    }
}

// Sums the starts on the way down. In a block whose instances start at 0, 1 and 1, where the
// master of instance 2 is a mux, that instance has number 1; a mux inside it that starts at 1 has
// 1 + 1 = 2.
uint32_t MUX_OCCURENCES::get_number(MODULE_INDEX block_module, NODE subnode) const {
    const HPATH path = path_to(*m_hierarchy, subnode, block_module);
    MODULE_INDEX module = block_module;
    uint32_t number = 0;
    for (int step = 0; step < path.get_n_instances(); ++step) {
        number += m_modules[module].first_numbers[path.get_instance(step)];
        module = master_of(*m_hierarchy, module, path.get_instance(step));
    }
    // A subnode beyond the block has the path of the block itself, which is never a mux.
    if (path.get_port() != PORT_INDEX_INVALID || m_modules[module].mux == nullptr) {
        // The sum exists for a module that is no mux as well. With starts 0, 1 and 1, an instance
        // 1 without muxes would get 1, which is the number of a mux in instance 2, so the result
        // must not be returned.
        throw std::out_of_range("no TL attribute at this subnode");
    }
    return number;
}

// The inverse of get_number. The number must be below the block's count of muxes, or the search
// could reach a module without a fitting instance; get_tlattribute checks its index before it
// comes here.
std::unique_ptr<ITLATTRIBUTE> MUX_OCCURENCES::create_attribute(MODULE_INDEX block_module, uint32_t number,
                                                               uint32_t tlblocks_index) const {
    HPATH path(m_hierarchy);
    path.set_base_module_index(block_module);
    MODULE_INDEX module = block_module;
    // The walk ends at a mux with nothing left over, because a mux is number 0 within itself. A
    // rest of 0 in another module means the first mux further down.
    for (uint32_t rest = number; rest != 0 || m_modules[module].mux == nullptr;) {
        const std::vector<uint32_t>& first_numbers = m_modules[module].first_numbers;
        // Takes the last instance that starts at or below rest; of several with the same start,
        // that is the one containing muxes. With starts 0, 1, 1 and rest 2, upper_bound gives the
        // end, so instance 2 is taken and rest becomes 1.
        const auto first = std::upper_bound(first_numbers.begin(), first_numbers.end(), rest) - 1;
        const auto instance = static_cast<INSTANCE_INDEX>(first - first_numbers.begin());
        rest -= *first;
        path.push_instance(instance);
        module = master_of(*m_hierarchy, module, instance);
    }
    return std::make_unique<TLATTRIBUTE>(m_modules[module].mux.get(), std::move(path), number, tlblocks_index);
}

// Keeps the pointers to the store and the muxes without owning them, so both have to outlive the
// block.
TLBLOCK::TLBLOCK(const ITLBLOCKS* store, const MUX_OCCURENCES* muxes, MODULE_INDEX module,
                 std::vector<TLINSTANCE> instances, uint32_t first_tlblocks_index)
    : m_store(store),
      m_muxes(muxes),
      m_module_index(module),
      m_instances(std::move(instances)),
      m_first_tlblocks_index(first_tlblocks_index) {}

// Makes a new object on each call. In a block that starts at 10, attribute 3 gets the tlblocks
// index 13.
std::unique_ptr<ITLATTRIBUTE> TLBLOCK::create_attribute(int index) const {
    return m_muxes->create_attribute(m_module_index, index, m_first_tlblocks_index + index);
}

const ITLATTRIBUTE& TLBLOCK::get_tlattribute(int index) const {
    if (index < 0 || index >= get_n_tlattributes()) throw std::out_of_range("no TL attribute with this index");
    // Made at the first request and then kept, so that later calls return the same object.
    std::unique_ptr<ITLATTRIBUTE>& attribute = m_tlattributes[index];
    if (!attribute) attribute = create_attribute(index);
    return *attribute;
}

void TLBLOCK::print(std::ostream& out) const {
    const BLOCK block(out, "TLBLOCK ");
    const IHIERARCHY::IMODULES& modules = *m_store->get_hierarchy()->get_modules();
    out << "m_module_index = " << m_module_index << " (" << modules.get_module(static_cast<int>(m_module_index))
        << ")\n";
    {
        const LINE_BLOCK attributes(out, "m_tlattributes = ");
        // Each line uses a temporary attribute, so printing a large block does not fill the cache
        // of get_tlattribute.
        for (int i = 0; i < get_n_tlattributes(); ++i) out << '[' << i << "] = " << *create_attribute(i) << '\n';
    }
    const LINE_BLOCK indexes(out, "m_subnode_to_tlattribute_index = ");
    for (int i = 0; i < get_n_tlattributes(); ++i) out << create_attribute(i)->get_subnode() << "->" << i << ' ';
    out << '\n';
}

std::ostream& operator<<(std::ostream& out, const ITLBLOCK& block) {
    // Throws std::bad_cast for an ITLBLOCK that is not a TLBLOCK.
    dynamic_cast<const TLBLOCK&>(block).print(out);
    return out;
}

std::ostream& operator<<(std::ostream& out, const ITLATTRIBUTE& attribute) {
    out << '[' << attribute.get_subnode() << ':' << *attribute.get_path() << ']';
    if (util_get_print_mode(out) != PRINT_FULL) return out;

    out << ", mux_index = " << attribute.get_mux_index() << ", module_index = " << attribute.get_module_index()
        << ", tlblocks_index = " << attribute.get_tlblocks_index();
    if (attribute.get_subattributes().get_n_subattributes() != 0) {
        print_subattributes(out << '\n', attribute.get_subattributes());
    }
    for (int path = 0; path < attribute.get_n_path_settings(); ++path) {
        print_settings(out << '\n', path, attribute.get_path_settings(path));
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const ITLINSTANCE& instance) {
    const BLOCK block(out, "TLINSTANCE ");
    return out << "m_uid = " << instance.get_uid() << "\nm_node = " << instance.get_node() << '\n';
}

}  // namespace UTIL
