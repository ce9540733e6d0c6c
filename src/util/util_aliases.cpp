/*
 * Groups nodes into nets while drivers and aliases are added one by one, and finds the drivers of
 * a node's net. One table gives each node a 64-bit state, which is either a type marker or, for an
 * attached alias, the number of a driver. A net with several drivers also has a driver list, which
 * a map finds from any of its drivers. Attaching an alias to a second driver therefore changes the
 * lists, the map and the states of drivers, but not those of aliases.
 */
#include "util/util_aliases.h"

#include <map>
#include <ostream>
#include <stdexcept>

#include <absl/container/flat_hash_map.h>

#include "util/util_error.h"
#include "util/util_indent.h"
#include "util/util_node_table.h"

namespace UTIL {
namespace {

// MD_DRIVER is the lowest of the markers, which fill the top of the 64-bit range, so one
// comparison separates them from node numbers.
bool is_marker(uint64_t value) {
    return value >= IALIASES::MD_DRIVER;
}

bool is_driver(uint64_t type) {
    return type == IALIASES::NEW_DRIVER || type == IALIASES::SD_DRIVER || type == IALIASES::MD_DRIVER;
}

void print_nodes(std::ostream& out, const std::vector<NODE>& nodes) {
    for (const NODE node : nodes) out << node << ' ';
}

class ALIASES_BUILDER final : public IALIASES_BUILDER {
public:
    NODE get_driver(NODE node) const override {
        const uint64_t* state = m_node_states.find(node);
        if (state == nullptr) return INVALID_NODE;
        const NODE driver = get_own_driver(node, *state);
        // The first driver stands for the whole net, so a driver that joined later gets another
        // node back, not itself.
        return is_md_driver(driver) ? get_md_net(driver).front() : driver;
    }

    bool is_multiply_driven(NODE node) const override {
        // Without multiply driven nets the answer is known, which saves the table lookup.
        if (m_md_nets.empty()) return false;
        const uint64_t* state = m_node_states.find(node);
        return state != nullptr && is_md_driver(get_own_driver(node, *state));
    }

    const std::vector<NODE>& get_drivers(NODE node) const override {
        const uint64_t* state = m_node_states.find(node);
        if (state == nullptr) throw std::out_of_range("node on no net");
        const uint64_t node_type = get_type(*state);
        TRN_CHECK((node_type == MD_DRIVER) || (node_type == MD_ALIAS));
        // The reference points into m_md_nets, which may move its lists when a net is added, so it
        // should not be kept across additions.
        return get_md_net(get_own_driver(node, *state));
    }

    // Node numbers are all that the store needs.
    void set_hierarchy(const IHIERARCHY*) override {}

    bool add_driver(NODE node, uint64_t* type) override { return give_type(add(node, NEW_DRIVER), type); }
    bool add_alias(NODE node, uint64_t* type) override { return give_type(add(node, NEW_ALIAS), type); }

    bool add_alias_to_driver(NODE alias, NODE driver) override {
        uint64_t* alias_state = m_node_states.find(alias);
        uint64_t* driver_state = m_node_states.find(driver);
        if (alias_state == nullptr || driver_state == nullptr) return false;
        if (is_driver(*alias_state) || !is_driver(*driver_state)) return false;

        // The alias has a driver already, and its state names it. That state stays as it is while
        // the two nets are joined.
        if (*alias_state != NEW_ALIAS) return share_net(*alias_state, driver);
        *alias_state = driver;
        // Only the first alias changes the driver's type; an SD_DRIVER or MD_DRIVER keeps its
        // marker.
        if (*driver_state == NEW_DRIVER) *driver_state = SD_DRIVER;
        return true;
    }

    bool add_alias_with_driver(NODE alias, NODE driver) override {
        uint64_t* driver_state = add(driver, NEW_DRIVER);
        if (driver_state == nullptr) return false;
        // A node paired with itself is just a driver, and stays a NEW_DRIVER if it was new.
        if (alias == driver) return true;
        check_not_marker(alias);
        uint64_t& alias_state = m_node_states.find_or_add(alias, NEW_ALIAS);
        // The driver added above stays in the table even when the alias is refused.
        if (is_driver(alias_state)) return false;
        if (alias_state != NEW_ALIAS) return share_net(alias_state, driver);
        alias_state = driver;
        // Adding the alias may have moved the driver's state.
        if (NODE_TABLE<uint64_t>::share_page(alias, driver)) driver_state = m_node_states.find(driver);
        if (*driver_state == NEW_DRIVER) *driver_state = SD_DRIVER;
        return true;
    }

    void print(std::ostream& out) const {
        std::vector<NODE> new_aliases;
        std::map<NODE, std::vector<NODE>> sd_driver_to_aliases;
        std::vector<std::vector<NODE>> md_net_to_nodes(m_md_nets.size());
        m_node_states.for_each([&](NODE node, uint64_t state) {
            const NODE driver = get_own_driver(node, state);
            // Must come before the grouping below: the own driver of an unattached alias is the
            // NEW_ALIAS marker, which would show up as a singly driven net.
            if (state == NEW_ALIAS) return new_aliases.push_back(node);
            if (is_md_driver(driver)) return md_net_to_nodes[m_md_driver_to_net.at(driver)].push_back(node);
            // The lookup creates the entry, so a driver without aliases is printed too.
            std::vector<NODE>& aliases = sd_driver_to_aliases[driver];
            if (node != driver) aliases.push_back(node);
        });

        const BLOCK block(out, "ALIASES_BUILDER ");
        print_nodes(out << "new aliases: {", new_aliases);
        out << "} \nsinglely driven nets: \n";
        for (const auto& [driver, aliases] : sd_driver_to_aliases) {
            print_nodes(out << '(' << driver << ") { ", aliases);
            out << driver << " } \n";
        }
        out << "multiply driven nets: \n";
        for (size_t net = 0; net < m_md_nets.size(); ++net) {
            // One that merged into another.
            if (m_md_nets[net].empty()) continue;
            print_nodes(out << '(', m_md_nets[net]);
            print_nodes(out << ") {", md_net_to_nodes[net]);
            out << "}\n";
        }
        out << "sd_driver_to_aliases: \n";
        for (const auto& [driver, aliases] : sd_driver_to_aliases) {
            for (const NODE alias : aliases) out << driver << "->" << alias << '\n';
        }
    }

private:
    // Yields the NEW_ALIAS marker for an alias that is not attached.
    static NODE get_own_driver(NODE node, uint64_t state) { return is_driver(state) ? node : state; }

    bool is_md_driver(NODE driver) const { return !m_md_nets.empty() && m_md_driver_to_net.contains(driver); }
    const std::vector<NODE>& get_md_net(NODE driver) const { return m_md_nets[m_md_driver_to_net.at(driver)]; }

    uint64_t get_type(uint64_t state) const {
        if (is_marker(state)) return state;
        // An attached alias stores no type, so it is derived from its driver: when driver 1
        // becomes multiply driven, an alias with state 1 turns from SD_ALIAS into MD_ALIAS.
        return is_md_driver(state) ? MD_ALIAS : SD_ALIAS;
    }

    // A node with such a number, once stored as the driver of an alias, would be read as a type.
    static void check_not_marker(NODE node) {
        TRN_CHECK_TEXT(!is_marker(node),
                       "(n != NEW_DRIVER) && (n != NEW_ALIAS) && (n != MD_ALIAS) && (n != MD_DRIVER) && "
                       "(n != SD_DRIVER) && (n != SD_ALIAS)");
    }

    /// The node's state, which is `new_type` if it had none; null if it is of the other kind. It lasts until a node is
    /// added to its page.
    uint64_t* add(NODE node, uint64_t new_type) {
        check_not_marker(node);
        // A known node keeps its state, so adding it again in the same role does not reset its
        // type.
        uint64_t& state = m_node_states.find_or_add(node, new_type);
        return is_driver(state) == is_driver(new_type) ? &state : nullptr;
    }

    bool give_type(const uint64_t* state, uint64_t* type) const {
        if (state == nullptr) return false;
        if (type != nullptr) *type = get_type(*state);
        return true;
    }

    // An alias that comes again with a driver of its own net changes nothing; one that comes with a driver of another
    // net makes the two one.
    bool share_net(NODE old_driver, NODE new_driver) {
        if (old_driver == new_driver) return true;
        if (is_md_driver(new_driver)) {
            if (is_md_driver(old_driver)) {
                merge(m_md_driver_to_net.at(old_driver), m_md_driver_to_net.at(new_driver));
            } else {
                // The old driver goes to the end of the new one's list: if the alias was on driver
                // 1 and the net has drivers 2 and 3, the list becomes 2, 3, 1.
                join(m_md_driver_to_net.at(new_driver), old_driver);
            }
            return true;
        }
        if (!is_md_driver(old_driver)) {
            m_md_nets.emplace_back();
            // The old driver joins first, both to head the list and because the lookup below needs
            // its map entry. An alias on driver 1 that comes with driver 2 gives the list 1, 2.
            join(m_md_nets.size() - 1, old_driver);
        }
        join(m_md_driver_to_net.at(old_driver), new_driver);
        return true;
    }

    /// The drivers of `other` join `net`, in their order.
    void merge(size_t net, size_t other) {
        // Without this, the loop would append to the list that it walks, and the net would be
        // cleared afterwards.
        if (net == other) return;
        for (const NODE driver : m_md_nets[other]) {
            m_md_driver_to_net[driver] = net;
            m_md_nets[net].push_back(driver);
        }
        // The emptied list keeps its place, because removing it would shift the net numbers held
        // in the map.
        m_md_nets[other].clear();
    }

    void join(size_t net, NODE driver) {
        // A driver is on one multiply driven net at most, so one that has an entry already is an
        // internal error.
        const bool is_new = m_md_driver_to_net.try_emplace(driver, net).second;
        TRN_CHECK_TEXT(is_new, "p.second");
        m_md_nets[net].push_back(driver);
        *m_node_states.find(driver) = MD_DRIVER;
    }

    // A node's type or, for an attached alias, the driver that it was first attached to. So an alias follows its driver
    // into a multiply driven net without being touched.
    NODE_TABLE<uint64_t> m_node_states;
    // The drivers of each multiply driven net.
    std::vector<std::vector<NODE>> m_md_nets;
    absl::flat_hash_map<NODE, size_t> m_md_driver_to_net;
};

}  // namespace

std::ostream& operator<<(std::ostream& out, const IALIASES& aliases) {
    // Throws std::bad_cast for any other implementation of IALIASES.
    dynamic_cast<const ALIASES_BUILDER&>(aliases).print(out);
    return out;
}

}  // namespace UTIL

std::unique_ptr<UTIL::IALIASES_BUILDER> util_create_aliases_builder() {
    return std::make_unique<UTIL::ALIASES_BUILDER>();
}
