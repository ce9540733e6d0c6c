/*
 * Gives each object of a design a node number by laying out one block of consecutive nodes per
 * module occurrence, and translates between nodes, paths and names. The constructor resolves each
 * instance to its master module and then numbers modules from the leaves up; that layout stays
 * fixed afterwards. Going from path to node adds offsets on the way down, and going from node to
 * path searches the same offsets. Occurrences of a module share one table, so nodes are relative
 * to a base module. Name maps are filled on demand from the module view, which therefore has to
 * outlive the hierarchy.
 */
#include "util/util_hierarchy.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

#include <absl/container/flat_hash_map.h>
#include <absl/strings/str_cat.h>

#include "util/util_error.h"
#include "util/util_hierarchy_path.h"
#include "util/util_indent.h"
#include "util/util_maps.h"
#include "util/util_partitions.h"

namespace UTIL {
namespace {

using NAME_MAP = absl::flat_hash_map<SYM, uint32_t>;

/// Maps each name to the first index that has it.
template <class GET_ELEMENT>
NAME_MAP index_names(int count, GET_ELEMENT get_element) {
    NAME_MAP map;
    map.reserve(count);
    // An entry that is already there is left alone, so the names a, b, a give a->0 and b->1.
    for (int i = 0; i < count; ++i) map.try_emplace(get_element(i).get_name(), i);
    return map;
}

// Borrows the module view and keeps one MODULE_INFO per module, in the order of the view. The
// layout is fixed by the constructor, but a const lookup may still fill a name map.
class HIERARCHY final : public IHIERARCHY {
public:
    explicit HIERARCHY(const IMODULES* modules);

    const IMODULES* get_modules() const override { return m_modules; }

    MODULE_INDEX get_module_index(SYM name) const override { return find_or(m_module_map, name, MODULE_INDEX_INVALID); }
    PORT_INDEX get_port_index(MODULE_INDEX module, SYM name) const override {
        return find_or(names_of(module).ports, name, PORT_INDEX_INVALID);
    }
    INSTANCE_INDEX get_instance_index(MODULE_INDEX module, SYM name) const override {
        return find_or(names_of(module).instances, name, INSTANCE_INDEX_INVALID);
    }

    // This and `create_partitions` hand over a plain pointer that the hierarchy keeps no record
    // of, so the caller has to free it.
    IPATH_SETTABLE* create_path() const override { return new HPATH_SETTABLE(this); }
    IPARTITIONS* create_partitions() const override { return util_create_partitions(this).release(); }

    // Narrows the count to 32 bits. Code that must tell larger modules apart uses `count_nodes`,
    // which stays in NODE.
    uint32_t get_num_nodes(MODULE_INDEX module) const override {
        return static_cast<uint32_t>(m_module_infos.at(module).num_nodes);
    }
    uint32_t get_num_nodes() const override { return get_num_nodes(TOP_MODULE); }

    NODE get_node(MODULE_INDEX* module, const IPATH& path) const override;
    NODE get_node(const IPATH& path) const override { return get_node(nullptr, path); }
    bool get_nodes(NODE* node1, NODE* node2, NODE* common_node, MODULE_INDEX* common_module, const IPATH& p1,
                   const IPATH& p2) const override;
    MODULE_INDEX get_common_path(IPATH_SETTABLE* path, NODE* common_node, NODE node1, NODE node2,
                                 MODULE_INDEX base_module) const override;

    NODE get_instance_node(MODULE_INDEX* child_module, MODULE_INDEX module, NODE node,
                           INSTANCE_INDEX instance) const override;
    // The port is not checked against the port count. `count_nodes` relies on this: it passes the
    // count itself and gets one past the last port, which equals `num_nodes`.
    NODE get_port_node(MODULE_INDEX module, NODE node, PORT_INDEX port) const override {
        return node + m_module_infos.at(module).first_port + port;
    }
    // Undoes `get_port_node`. The caller must know that `node` is a port of the very occurrence at
    // `module_node`, as the subtraction checks nothing.
    PORT_INDEX get_port_of_node(MODULE_INDEX module, uint32_t module_node, NODE node) const override {
        return static_cast<PORT_INDEX>(node - module_node - m_module_infos.at(module).first_port);
    }

    MODULE_INDEX get_instance_module(INSTANCE_INDEX* instance, NODE node, MODULE_INDEX base_module) const override;
    MODULE_INDEX get_instance_module(INSTANCE_INDEX* instance, NODE node) const override {
        return get_instance_module(instance, node, TOP_MODULE);
    }
    MODULE_INDEX get_port_module(PORT_INDEX* port, NODE node, MODULE_INDEX base_module) const override;
    MODULE_INDEX get_port_module(PORT_INDEX* port, NODE node) const override {
        return get_port_module(port, node, TOP_MODULE);
    }
    // The result is the module whose occurrence or port `node` is, or MODULE_INDEX_INVALID for a
    // node beyond `base_module`.
    MODULE_INDEX get_path(IPATH_SETTABLE* path, NODE node, MODULE_INDEX base_module) const override {
        return locate(path, node, base_module).module;
    }
    MODULE_INDEX get_path(IPATH_SETTABLE* path, NODE node) const override { return get_path(path, node, TOP_MODULE); }

    void traverse(IOCCURENCE* listener) const override;

    void print(std::ostream& out) const;

private:
    struct NAMES {
        NAME_MAP instances;
        NAME_MAP ports;
    };

    /// All nodes are offsets from the node of the module's own occurrence.
    struct MODULE_INFO {
        // Counts the occurrence's own node, the blocks of its instances and its ports. Take a
        // module with one port and two instances of a master that has two ports: 1 + 3 + 3 + 1 = 8
        // nodes, itself at 0, the instances at 1 and 4, the port at 7. The examples below use this
        // pair.
        NODE num_nodes = 0;
        // Ports come last, so this is also one past the last instance block. It is 7 in the outer
        // module and 1 in the master.
        NODE first_port = 0;
        // Strictly ascending, since a master has at least its own node. The binary search in
        // `instance_around` needs that order.
        std::vector<NODE> instance_nodes;
        // Parallel to `instance_nodes`, but filled earlier, by `resolve_masters`.
        std::vector<MODULE_INDEX> instance_modules;
        // Made by the first lookup; a build makes none.
        mutable std::unique_ptr<NAMES> names;

        // Offset 0 is the occurrence itself, and offsets from `first_port` on are ports or lie
        // outside. An instance's own node counts as inside it.
        bool is_inside_an_instance(NODE offset) const { return offset != 0 && offset < first_port; }
        // Finds the first instance that starts after `offset` and steps back one. With starts {1,
        // 4}, offset 3 gives instance 0 and offset 4 gives instance 1. Call it only if
        // `is_inside_an_instance` holds; for offset 0 the step back would leave the range.
        INSTANCE_INDEX instance_around(NODE offset) const {
            const auto after = std::upper_bound(instance_nodes.begin(), instance_nodes.end(), offset);
            return static_cast<INSTANCE_INDEX>(after - instance_nodes.begin() - 1);
        }
    };

    // What `locate` found. A valid `port` marks a port node, with its owner in `module` and no
    // instance. If `port` is invalid, the node is an occurrence of `module`. If `module` is
    // invalid too, the node lies beyond the base module.
    struct PLACE {
        MODULE_INDEX module = MODULE_INDEX_INVALID;
        INSTANCE_INDEX instance = INSTANCE_INDEX_INVALID;
        PORT_INDEX port = PORT_INDEX_INVALID;
    };

    void resolve_masters();
    void number_modules();
    void number_module(MODULE_INDEX module);
    [[noreturn]] void fail_on_cycle(const std::vector<size_t>& masters_left) const;
    const NAMES& names_of(MODULE_INDEX module) const;
    PLACE locate(IPATH_SETTABLE* path, NODE node, MODULE_INDEX base_module) const;
    void print_module(std::ostream& out, MODULE_INDEX module) const;

    // Borrowed. Name lookups and printing still read it after construction.
    const IMODULES* m_modules;
    std::vector<MODULE_INFO> m_module_infos;
    NAME_MAP m_module_map;
};

HIERARCHY::HIERARCHY(const IMODULES* modules)
    : m_modules(modules),
      m_module_infos(modules->get_n_modules()),
      m_module_map(index_names(
          modules->get_n_modules(), [&](int i) -> auto& { return modules->get_module(i); })) {
    // Numbering walks the master indexes, so they have to be resolved first.
    resolve_masters();
    number_modules();
}

void HIERARCHY::resolve_masters() {
    for (int index = 0; index < m_modules->get_n_modules(); ++index) {
        const IMODULE& module = m_modules->get_module(index);
        std::vector<MODULE_INDEX>& masters = m_module_infos[index].instance_modules;
        masters.resize(module.get_n_instances());
        for (size_t i = 0; i < masters.size(); ++i) {
            // Instances refer to masters by name. If two modules share a name, the map yields the
            // first one.
            const auto it = m_module_map.find(module.get_instance(static_cast<int>(i)).get_module_name());
            TRN_CHECK(it != m_module_map.end());
            masters[i] = it->second;
        }
    }
}

// A module can be numbered once all its masters are.
void HIERARCHY::number_modules() {
    // Holds a module once per instance, not once per user. That matches `masters_left`, which
    // counts instances: with two instances of one master it starts at 2, and both entries are
    // needed to bring it to 0.
    std::vector<std::vector<MODULE_INDEX>> users(m_module_infos.size());
    std::vector<size_t> masters_left(m_module_infos.size());
    std::vector<MODULE_INDEX> ready;
    for (MODULE_INDEX module = 0; module < m_module_infos.size(); ++module) {
        for (const MODULE_INDEX master : m_module_infos[module].instance_modules) users[master].push_back(module);
        masters_left[module] = m_module_infos[module].instance_modules.size();
        if (masters_left[module] == 0) ready.push_back(module);
    }
    // `ready` is both the queue and the record of what was numbered. It grows inside the loop, so
    // the loop goes by index and copies the element; a reference could dangle after a push.
    for (size_t next = 0; next < ready.size(); ++next) {
        const MODULE_INDEX module = ready[next];
        number_module(module);
        for (const MODULE_INDEX user : users[module]) {
            if (--masters_left[user] == 0) ready.push_back(user);
        }
    }
    // An empty view would pass the size comparison below, as 0 equals 0, so it needs a check of
    // its own.
    TRN_CHECK_TEXT(!m_module_infos.empty(), "modules_changed > 0");
    // A module on a circle, or above one, keeps a master that is not numbered and so does not
    // reach `ready`.
    if (ready.size() != m_module_infos.size()) fail_on_cycle(masters_left);
}

// Every module left has a master that is left too, so following those leads round a circle.
void HIERARCHY::fail_on_cycle(const std::vector<size_t>& masters_left) const {
    const auto is_left = [&](MODULE_INDEX module) { return masters_left[module] > 0; };
    std::vector<MODULE_INDEX> chain;
    std::vector<size_t> place_in_chain(m_module_infos.size(), SIZE_MAX);
    // The caller has made sure that some module is left, so this search ends.
    MODULE_INDEX module = 0;
    while (!is_left(module)) ++module;
    // Stops at the first module met twice. If module 0 uses 1, 1 uses 2 and 2 uses 1, the chain is
    // {0, 1, 2} and the walk ends back at module 1, whose place is 1.
    while (place_in_chain[module] == SIZE_MAX) {
        place_in_chain[module] = chain.size();
        chain.push_back(module);
        const std::vector<MODULE_INDEX>& masters = m_module_infos[module].instance_modules;
        module = *std::find_if(masters.begin(), masters.end(), is_left);
    }

    std::string route;
    // Starts at the repeated module, which drops the modules that only lead to the circle. The
    // last link goes back to `module`, so the example gives two steps: from 1 to 2 and from 2 to
    // 1.
    for (size_t i = place_in_chain[module]; i < chain.size(); ++i) {
        const std::vector<MODULE_INDEX>& masters = m_module_infos[chain[i]].instance_modules;
        const MODULE_INDEX next = i + 1 < chain.size() ? chain[i + 1] : module;
        const auto instance = std::find(masters.begin(), masters.end(), next) - masters.begin();
        absl::StrAppend(&route, "/",
                        m_modules->get_module(static_cast<int>(chain[i]))
                            .get_instance(static_cast<int>(instance))
                            .get_name()
                            .str());
    }
    TRN_FAIL("Module %s contains itself, by the instances %s",
             m_modules->get_module(static_cast<int>(module)).get_name().str(), route);
}

// Lays out one block: own node, instances in order, ports. The masters must be numbered already,
// since their sizes are added here. Call it once per module, because it appends to
// `instance_nodes` and adds to `num_nodes`.
void HIERARCHY::number_module(MODULE_INDEX module) {
    MODULE_INFO& info = m_module_infos[module];
    const auto grow = [&](NODE nodes) {
        info.num_nodes += nodes;
        // Tested after each addition, so a size that goes into the next sum, here or in a user of
        // this module, is within the limit.
        if (info.num_nodes > INT64_MAX) TRN_FAIL("Overflowed number of nodes on module %d", module);
    };
    grow(1);
    info.instance_nodes.reserve(info.instance_modules.size());
    for (const MODULE_INDEX master : info.instance_modules) {
        // The running total is where the next block starts, so it is stored before the master's
        // size is added.
        info.instance_nodes.push_back(info.num_nodes);
        grow(m_module_infos[master].num_nodes);
    }
    info.first_port = info.num_nodes;
    const int n_ports = m_modules->get_module(static_cast<int>(module)).get_n_ports();
    // Tested before the count is converted to a NODE and added.
    TRN_CHECK_TEXT(n_ports >= 0, "(a >= 0) && (b >= 0)");
    grow(n_ports);
}

const HIERARCHY::NAMES& HIERARCHY::names_of(MODULE_INDEX module) const {
    // Modules are not added or moved after construction, so the returned reference stays good as
    // long as the hierarchy does.
    std::unique_ptr<NAMES>& names = m_module_infos.at(module).names;
    if (!names) {
        const IMODULE& view = m_modules->get_module(static_cast<int>(module));
        names = std::make_unique<NAMES>();
        names->instances = index_names(
            view.get_n_instances(), [&](int i) -> auto& { return view.get_instance(i); });
        names->ports = index_names(
            view.get_n_ports(), [&](int i) -> auto& { return view.get_port(i); });
    }
    return *names;
}

// `node` is where the occurrence of `module` starts; callers that only want the child module pass
// 0. `module` is taken by value, so `child_module` may point to the caller's own variable for it.
NODE HIERARCHY::get_instance_node(MODULE_INDEX* child_module, MODULE_INDEX module, NODE node,
                                  INSTANCE_INDEX instance) const {
    const MODULE_INFO& info = m_module_infos.at(module);
    // An instance out of range gives INVALID_NODE and leaves `child_module` as it was.
    if (instance >= info.instance_nodes.size()) return INVALID_NODE;
    if (child_module != nullptr) *child_module = info.instance_modules[instance];
    return node + info.instance_nodes[instance];
}

// Starts at node 0 of the path's base module and adds one offset per step. In the example,
// instance 1 and port 0 give 4 + 1 + 0 = 5. If a step does not exist, `module` is not written.
NODE HIERARCHY::get_node(MODULE_INDEX* module, const IPATH& path) const {
    MODULE_INDEX reached = path.get_base_module_index();
    NODE node = 0;
    for (int step = 0, n_steps = path.get_n_instances(); step < n_steps; ++step) {
        node = get_instance_node(&reached, reached, node, path.get_instance(step));
        if (node == INVALID_NODE) return INVALID_NODE;
    }
    if (module != nullptr) *module = reached;
    const PORT_INDEX port = path.get_port();
    return port != PORT_INDEX_INVALID ? get_port_node(reached, node, port) : node;
}

// Resolves both paths and walks their shared leading steps to the deepest occurrence that contains
// both. Ports play no part in that. The result is true in each case, so a path that does not
// resolve shows only as INVALID_NODE in `node1` or `node2`.
bool HIERARCHY::get_nodes(NODE* node1, NODE* node2, NODE* common_node, MODULE_INDEX* common_module, const IPATH& p1,
                          const IPATH& p2) const {
    TRN_CHECK(p1.get_base_module_index() == p2.get_base_module_index());
    *node1 = get_node(p1);
    *node2 = get_node(p2);
    *common_node = 0;
    *common_module = p1.get_base_module_index();
    const int n_steps = std::min(p1.get_n_instances(), p2.get_n_instances());
    // A shared step that does not exist makes the common node invalid, and the walk must not add
    // offsets to that.
    for (int step = 0; step < n_steps && *common_node != INVALID_NODE; ++step) {
        if (p1.get_instance(step) != p2.get_instance(step)) break;
        *common_node = get_instance_node(common_module, *common_module, *common_node, p1.get_instance(step));
    }
    return true;
}

void start_path(IHIERARCHY::IPATH_SETTABLE* path, MODULE_INDEX base_module) {
    if (path == nullptr) return;
    // `clear` also resets the base module, so the base has to be set after it.
    path->clear();
    path->set_base_module_index(base_module);
}

// Goes down as long as both nodes lie in the same instance. In the example, nodes 4 and 5 meet at
// node 4, while 2 and 5 meet at node 0. A node beyond `base_module` is inside no instance and ends
// the walk at once.
MODULE_INDEX HIERARCHY::get_common_path(IPATH_SETTABLE* path, NODE* common_node, NODE node1, NODE node2,
                                        MODULE_INDEX base_module) const {
    start_path(path, base_module);
    MODULE_INDEX module = base_module;
    NODE base = 0;
    for (;;) {
        const MODULE_INFO& info = m_module_infos.at(module);
        if (!info.is_inside_an_instance(node1 - base) || !info.is_inside_an_instance(node2 - base)) break;
        const INSTANCE_INDEX instance = info.instance_around(node1 - base);
        if (instance != info.instance_around(node2 - base)) break;
        if (path != nullptr) path->push_instance(instance);
        // The block found starts at or before both nodes, so `node1 - base` and `node2 - base`
        // stay at 0 or above.
        base += info.instance_nodes[instance];
        module = info.instance_modules[instance];
    }
    if (common_node != nullptr) *common_node = base;
    return module;
}

// Turns a node back into steps with one binary search per level, and notes them in `path` unless
// it is null. In the example, node 5 falls in instance 1, which starts at 4; the rest is 1, the
// master's `first_port`, so it is port 0.
HIERARCHY::PLACE HIERARCHY::locate(IPATH_SETTABLE* path, NODE node, MODULE_INDEX base_module) const {
    start_path(path, base_module);
    const MODULE_INFO* info = &m_module_infos.at(base_module);
    // `path` then keeps its base module but has neither step nor port. Past this test the port
    // index computed below is within the module's ports.
    if (node >= info->num_nodes) return {};

    PLACE place{base_module};
    while (info->is_inside_an_instance(node)) {
        place.instance = info->instance_around(node);
        place.module = info->instance_modules[place.instance];
        node -= info->instance_nodes[place.instance];
        info = &m_module_infos[place.module];
        if (path != nullptr) path->push_instance(place.instance);
    }
    // The loop ends on an occurrence's own node or on a port; 0 means the former. `instance` is
    // then the last step, or invalid for the base module itself.
    if (node == 0) return place;

    const auto port = static_cast<PORT_INDEX>(node - info->first_port);
    if (path != nullptr) path->set_port(port);
    return {place.module, INSTANCE_INDEX_INVALID, port};
}

MODULE_INDEX HIERARCHY::get_instance_module(INSTANCE_INDEX* instance, NODE node, MODULE_INDEX base_module) const {
    const PLACE place = locate(nullptr, node, base_module);
    if (instance != nullptr) *instance = place.instance;
    // A port node gives MODULE_INDEX_INVALID here, just as an occurrence's node does in
    // `get_port_module`.
    return place.port == PORT_INDEX_INVALID ? place.module : MODULE_INDEX_INVALID;
}

MODULE_INDEX HIERARCHY::get_port_module(PORT_INDEX* port, NODE node, MODULE_INDEX base_module) const {
    const PLACE place = locate(nullptr, node, base_module);
    if (port != nullptr) *port = place.port;
    return place.port != PORT_INDEX_INVALID ? place.module : MODULE_INDEX_INVALID;
}

// Visits occurrences from the top, parents before children and instances in order. The stack is
// explicit, so a deep design does not use up the call stack.
void HIERARCHY::traverse(IOCCURENCE* listener) const {
    std::vector<std::pair<MODULE_INDEX, NODE>> waiting{{TOP_MODULE, TOP_NODE}};
    while (!waiting.empty()) {
        // Copied, because the element is popped before it is used.
        const auto [module, node] = waiting.back();
        waiting.pop_back();
        const MODULE_INFO& info = m_module_infos[module];
        // The listener gets the first and last node of the block, both inclusive: 0 to 7 for the
        // example's outer module. Returning false skips what lies below this occurrence.
        if (!listener->occurence(module, node, node + info.num_nodes - 1)) continue;
        // Pushed last to first, so that instance 0 is popped first.
        for (size_t i = info.instance_nodes.size(); i-- > 0;) {
            waiting.emplace_back(info.instance_modules[i], node + info.instance_nodes[i]);
        }
    }
}

void print_name_map(std::ostream& out, const char* label, const NAME_MAP& map) {
    out << label << " = {";
    SEPARATOR comma(", ");
    // A flat_hash_map has no stable order; sorting the names keeps the output repeatable.
    for (const SYM name : sorted_keys(map)) out << comma << name << "->" << map.at(name);
    out << "}\n";
}

void HIERARCHY::print_module(std::ostream& out, MODULE_INDEX module) const {
    const MODULE_INFO& info = m_module_infos[module];
    const IMODULE& view = m_modules->get_module(static_cast<int>(module));
    // Printing counts as a lookup, so it fills the module's name maps if they are still missing.
    const NAMES& names = names_of(module);
    const LINE_BLOCK block(out, view, ' ');
    out << "m_num_nodes = " << info.num_nodes << '\n';
    out << "# instances = " << names.instances.size() << '\n';
    out << "# ports = " << names.ports.size() << '\n';
    if (util_get_print_mode(out) < PRINT_FULL) return;

    out << "m_sum_left = {";
    SEPARATOR sum_comma(", ");
    for (int i = 0; i < view.get_n_instances(); ++i) {
        // Prints the nodes to the left without the module's own node, hence the minus 1. The
        // example's starts 1 and 4 appear as 0 and 3, followed by 6 for `first_port`.
        out << sum_comma << info.instance_nodes[i] - 1 << ':' << view.get_instance(i);
    }
    out << ", " << info.first_port - 1 << "}\nm_instance_module_indexes = {";
    SEPARATOR comma(", ");
    for (const MODULE_INDEX master : info.instance_modules) out << comma << master;
    out << "}\n";
    print_name_map(out, "m_instance_map", names.instances);
    print_name_map(out, "m_port_map", names.ports);
}

void HIERARCHY::print(std::ostream& out) const {
    const int mode = util_get_print_mode(out);
    const BLOCK block(out, mode == PRINT_STATISTICS ? "IHIERARCHY_STATISTICS " : "IHIERARCHY ");
    out << "m_modules = " << *m_modules << "\nnum_nodes = " << get_num_nodes() << '\n';
    if (mode == PRINT_STATISTICS) {
        out << "max_nodes 32 bit = " << UINT32_MAX << '\n';
        // Widened before the multiplication, because the product can exceed 32 bits. The division
        // rounds down, so even 8 nodes in use print as 99.
        out << "% remaining 32 bit = " << uint64_t{UINT32_MAX - get_num_nodes()} * 100 / UINT32_MAX << '\n';
    } else if (mode >= PRINT_DETAILED) {
        {
            // The inner scope ends this block before `m_module_map` is printed.
            const LINE_BLOCK infos(out, "m_module_infos = ");
            for (MODULE_INDEX module = 0; module < m_module_infos.size(); ++module) print_module(out, module);
        }
        print_name_map(out, "m_module_map", m_module_map);
    }
}

// Adds up module definitions, not occurrences: a module used twice counts once. The totals are 64
// bits wide because a sum of many int counts may not fit in an int.
void print_module_statistics(std::ostream& out, const IHIERARCHY::IMODULES& modules) {
    int64_t n_instances = 0;
    int64_t n_ports = 0;
    for (int i = 0; i < modules.get_n_modules(); ++i) {
        n_instances += modules.get_module(i).get_n_instances();
        n_ports += modules.get_module(i).get_n_ports();
    }
    out << "n_instances = " << n_instances << "\nn_ports = " << n_ports << '\n';
}

void print_module_contents(std::ostream& out, const IHIERARCHY::IMODULE& module) {
    const LINE_BLOCK block(out, "IMODULE ", module, ' ');
    // Below PRINT_FULL a module gets its heading only.
    if (util_get_print_mode(out) < PRINT_FULL) return;

    out << "instances = { ";
    SEPARATOR instance_comma(", ");
    for (int i = 0; i < module.get_n_instances(); ++i) out << instance_comma << module.get_instance(i);
    out << "}\nports = { ";
    SEPARATOR port_comma(", ");
    for (int i = 0; i < module.get_n_ports(); ++i) out << port_comma << module.get_port(i);
    out << "}\n";
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const IHIERARCHY& hierarchy) {
    // Works for the HIERARCHY class above; another implementation of the interface makes the cast
    // throw std::bad_cast.
    dynamic_cast<const HIERARCHY&>(hierarchy).print(out);
    return out;
}

std::ostream& operator<<(std::ostream& out, const IHIERARCHY::IMODULES& modules) {
    const int mode = util_get_print_mode(out);
    const BLOCK block(out, mode == PRINT_STATISTICS ? "IMODULES_STATISTICS " : "IMODULES ");
    out << "n_modules = " << modules.get_n_modules() << '\n';
    if (mode == PRINT_STATISTICS) {
        print_module_statistics(out, modules);
    } else if (mode >= PRINT_DETAILED) {
        for (int i = 0; i < modules.get_n_modules(); ++i) print_module_contents(out, modules.get_module(i));
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const IHIERARCHY::IMODULE& module) {
    return out << module.get_name();
}

std::ostream& operator<<(std::ostream& out, const IHIERARCHY::IINSTANCE& instance) {
    // The master's name comes first, then the instance's own. Printed paths want the instance name
    // alone and call `get_name` instead.
    return out << instance.get_module_name() << ':' << instance.get_name();
}

std::ostream& operator<<(std::ostream& out, const IHIERARCHY::IPORT& port) {
    return out << port.get_name();
}

}  // namespace UTIL

// `modules` must not be null, as the constructor reads it at once, and it stays the caller's.
std::unique_ptr<UTIL::IHIERARCHY> util_create_hierarchy(const UTIL::IHIERARCHY::IMODULES* modules) {
    return std::make_unique<UTIL::HIERARCHY>(modules);
}
