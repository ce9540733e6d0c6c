/*
 * Walks two graphs in step. Modules are paired by index, and their ports, instances, nets and pins
 * by position, so the same elements in another order count as a difference. Fan lists are the
 * exception and are sorted before they are paired. A false result travels up through the && chains
 * and ends the walk. Text for a difference is put together from pieces in same_value, sent on by
 * report, and written by the print overload that fits each piece.
 */
#include "h2v/h2v_graph_compare.h"

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "h2v/h2v_graph.h"

namespace {

using NS_SYMBOL::SYM;

/// What tells one element from another.
struct IDENTITY {
    template <class ELEMENT>
    explicit IDENTITY(const ELEMENT& element)
        : id(element.get_id()), name(element.get_name()), fileline(element.get_fileline()->get_value()) {}

    bool operator==(const IDENTITY& other) const {
        // The location is compared as its packed value, so a different file number counts even if
        // the line is the same.
        return id == other.id && name == other.name && fileline == other.fileline;
    }

    H2V_ID id;
    SYM name;
    uint32_t fileline;
};

/// A position in a list of the module, or of one of its elements.
struct PLACE {
    const H2V_IMODULE* module;
    uint32_t index;
};

/// The far end of an entry of a fan list, by its place in the module.
struct FAN_END {
    explicit FAN_END(const H2V_FAN_END& end)
        : instance(end.instance),
          port(end.port),
          place(end.instance != nullptr ? end.instance->get_index() : H2V_NO_INDEX, end.port->get_index()) {}

    // The pointers lead into different graphs and can never match, so only the place decides; they
    // are kept for printing the names.
    bool operator==(const FAN_END& other) const { return place == other.place; }
    bool operator<(const FAN_END& other) const { return place < other.place; }

    const H2V_INSTANCE* instance;
    const H2V_PORT* port;
    std::pair<uint32_t, uint32_t> place;
};

/// A reader rebuilds one side of each connection from the other, so only the set of ends is kept.
std::vector<FAN_END> sorted_ends(absl::Span<const H2V_FAN_END> list) {
    // Repeated ends are kept, so {x, x, y} and {x, y, y} still differ after sorting.
    std::vector<FAN_END> ends(list.begin(), list.end());
    std::sort(ends.begin(), ends.end());
    return ends;
}

std::string_view direction_name(uint32_t direction) {
    constexpr std::string_view NAMES[] = {"input", "output", "inout"};
    // A direction of 3 or more gets a name of its own instead of an index past the end of the
    // table.
    return direction < std::size(NAMES) ? NAMES[direction] : "unknown";
}

std::string_view flag_text(bool flag) {
    return flag ? "true" : "false";
}

/// Each comparison is true if it finds no difference, and otherwise prints the first.
class COMPARISON {
public:
    explicit COMPARISON(std::ostream& out) : m_out(out) {}

    bool same(const H2V_GRAPH& a, const H2V_GRAPH& b) {
        // The counts must be compared first: get_module(i) on the second graph is only in range
        // once they are equal.
        return same_value(a.get_num_modules(), b.get_num_modules(), "different number of modules ") &&
               each(a.get_num_modules(), [&](int i) { return same(*a.get_module(i), *b.get_module(i)); }) &&
               same_filenames(a.get_filenames(), b.get_filenames());
    }

private:
    bool same_filenames(const std::vector<SYM>& a, const std::vector<SYM>& b) {
        return same_value(a.size(), b.size(), "different number of fileline_filename vector ") &&
               each(a.size(),
                    [&](int i) { return a[i] == b[i] || report("fileline differ {", a[i], "} v.s. {", b[i], "}"); });
    }

    bool same(const H2V_MODULE& a, const H2V_MODULE& b) {
        // The identity is compared before the contents, so that a module out of place is reported
        // as such and not as a difference among its ports.
        return same_value(IDENTITY(a), IDENTITY(b), "different module at location ", a.get_id().get_index(), ": ") &&
               same_value(a.get_primitive_type(), b.get_primitive_type(), "different primitive type of module ",
                          a.get_name(), " : ") &&
               same_value(flag_text(a.is_unused_nonprimitive()), flag_text(b.is_unused_nonprimitive()),
                          "different unused_nonprimitive flag of module ", a.get_name(), " : ") &&
               same_list("ports", a, a.get_ports(), b.get_ports()) &&
               same_list("instances", a, a.get_instances(), b.get_instances()) &&
               same_list("nets", a, a.get_nets(), b.get_nets());
    }

    template <class ELEMENT>
    bool same_list(const char* kind, const H2V_MODULE& module, const H2V_LIST<ELEMENT>& a, const H2V_LIST<ELEMENT>& b) {
        // Equal sizes are what makes b[i] valid in the walk that follows.
        return same_value(a.size(), b.size(), "different number of ", kind, " on module ", module.get_name(), " : ") &&
               each(a.size(), [&](uint32_t i) {
                   return same(a[i], b[i], PLACE{&module, i});
               });
    }

    bool same(const H2V_PORT& a, const H2V_PORT& b, const PLACE& at) {
        return same_value(IDENTITY(a), IDENTITY(b), "different port", at, ": ") &&
               same_value(direction_name(a.get_direction()), direction_name(b.get_direction()),
                          "different direction of port ", a.get_name(), at, " : ") &&
               same_net_name(a.get_net(), b.get_net(), " of port ", a.get_name(), at, " : ") &&
               same_connectivity(a.get_net(), b.get_net(), " of port ", a.get_name(), at, " : ") &&
               same_fans(a, b, " on port ", a.get_name(), " of module ", at.module->get_name(), " : ");
    }

    bool same(const H2V_INSTANCE& a, const H2V_INSTANCE& b, const PLACE& at) {
        return same_value(IDENTITY(a), IDENTITY(b), "different instance", at, ": ") &&
               same_value(a.get_module()->get_id(), b.get_module()->get_id(), "different master of instance ",
                          a.get_name(), at, " : ") &&
               same_value(a.get_num_portrefs(), b.get_num_portrefs(), "different number of portrefs on instance ",
                          a.get_name(), at, " : ") &&
               each(a.get_num_portrefs(), [&](uint32_t i) {
                   // From here the place counts pins: for pin 1 of instance 5 the location printed
                   // is 1, and the instance is told by its name.
                   return same(a.get_portrefs()[i], b.get_portrefs()[i], a.get_name(), PLACE{at.module, i});
               });
    }

    bool same(const H2V_PORT_REF& a, const H2V_PORT_REF& b, SYM instance, const PLACE& at) {
        const char* const of_pin = " on portref of instance ";
        const H2V_INET* net_a = a.get_net();
        const H2V_INET* net_b = b.get_net();
        return same_value(a.get_id(), b.get_id(), "different portref of instance ", instance, at, " : ") &&
               same_value(a.get_port()->get_name(), b.get_port()->get_name(), "different port", of_pin, instance, at,
                          " : ", std::hex) &&
               same_net_name(net_a, net_b, of_pin, instance, at, " : ", std::hex) &&
               same_connectivity(net_a, net_b, of_pin, instance, at, " : ") &&
               same_fans(a, b, of_pin, instance, at, " : ");
    }

    bool same(const H2V_NET& a, const H2V_NET& b, const PLACE& at) {
        // A port of the net is compared by name and a pin by identifier, each at the same position
        // in both lists, so the order of connection matters here.
        const auto same_port = [&](uint32_t i) {
            return same_value(a.get_ports()[i]->get_name(), b.get_ports()[i]->get_name(), "different port of net ",
                              a.get_name(), PLACE{at.module, i}, " : ");
        };
        const auto same_pin = [&](uint32_t i) {
            return same_value(a.get_portrefs()[i]->get_id(), b.get_portrefs()[i]->get_id(), "different portref of net ",
                              a.get_name(), PLACE{at.module, i}, " : ");
        };
        return same_value(IDENTITY(a), IDENTITY(b), "different net", at, ": ") &&
               same_value(a.get_num_ports(), b.get_num_ports(), "different number of ports on net ", a.get_name(), at,
                          " : ") &&
               each(a.get_num_ports(), same_port) &&
               same_value(a.get_num_portrefs(), b.get_num_portrefs(), "different number of portrefs on net ",
                          a.get_name(), at, " : ") &&
               each(a.get_num_portrefs(), same_pin);
    }

    /// First the lengths of the four lists, then their entries in any order.
    template <class... WHERE>
    bool same_fans(const H2V_FANS& a, const H2V_FANS& b, const WHERE&... where) {
        using LIST = absl::Span<const H2V_FAN_END> (H2V_FAN::*)() const;
        // Each row pairs a direction with the accessor of one list, so a single loop serves both
        // directions and both kinds of end.
        constexpr std::pair<H2V_FLOW, LIST> LISTS[] = {{FAN_OUT, &H2V_FAN::ports},
                                                       {FAN_IN, &H2V_FAN::ports},
                                                       {FAN_OUT, &H2V_FAN::portrefs},
                                                       {FAN_IN, &H2V_FAN::portrefs}};
        const auto list = [](const H2V_FANS& fans, const std::pair<H2V_FLOW, LIST>& which) {
            return (fans.fan(which.first).*which.second)();
        };
        // All four lengths are settled before any entry is read. A missing edge is therefore
        // reported as a different count, even if an earlier list also has a different entry.
        for (const auto& which : LISTS) {
            if (!same_value(list(a, which).size(), list(b, which).size(), "different number of fanout", where...)) {
                return false;
            }
        }
        for (const auto& which : LISTS) {
            const std::vector<FAN_END> first = sorted_ends(list(a, which)), second = sorted_ends(list(b, which));
            // The sorted lists are equally long by now, so second[i] exists. With ends (0, 1) and
            // (2, 0) on one side and (2, 0) and (0, 1) on the other, both sort to the same order
            // and pass.
            const bool same_ends = each(first.size(), [&](uint32_t i) {
                return same_value(first[i], second[i], "different fanout", where...);
            });
            if (!same_ends) return false;
        }
        return true;
    }

    template <class... WHERE>
    bool same_net_name(const H2V_INET* a, const H2V_INET* b, const WHERE&... where) {
        // Passes if either net is missing, because there is no name to compare then;
        // same_connectivity has to follow.
        return a == nullptr || b == nullptr || same_value(a->get_name(), b->get_name(), "different net", where...);
    }

    template <class... WHERE>
    bool same_connectivity(const H2V_INET* a, const H2V_INET* b, const WHERE&... where) {
        const auto state = [](const H2V_INET* net) -> std::string_view { return net ? "connected" : "unconnected"; };
        return same_value(state(a), state(b), "different connectivity", where...);
    }

    template <class COMPARE>
    static bool each(size_t count, const COMPARE& same_at) {
        for (uint32_t i = 0; i < count; ++i) {
            // Leaving at the first false keeps the output to one difference. A count of zero gives
            // true.
            if (!same_at(i)) return false;
        }
        return true;
    }

    template <class VALUE, class... PIECES>
    bool same_value(const VALUE& a, const VALUE& b, const PIECES&... what) {
        // The pieces are printed only if the values differ, the description first and then both
        // values, as in "different net ... n1 v.s. n2".
        return a == b || report(what..., a, " v.s. ", b);
    }

    // Gives false in each case, so that callers can return it straight from an || or && chain.
    template <class... PIECES>
    bool report(const PIECES&... pieces) {
        (print(pieces), ...);
        m_out << std::endl;
        return false;
    }

    template <class PIECE>
    void print(const PIECE& piece) {
        m_out << piece;
    }
    void print(SYM name) { m_out << name.str(); }
    // The manipulator stays in force, so numbers after it on the line come out in hexadecimal too:
    // an index of 16 would read 10. The callers put the place before the identifiers.
    void print(H2V_ID id) { m_out << std::hex << id.get_value(); }
    void print(const PLACE& at) {
        m_out << " on module " << at.module->get_name().str() << " at location " << at.index;
    }
    void print(const FAN_END& end) {
        // A pin prints as u1:clk, and a port of the module itself as :clk.
        if (end.instance != nullptr) m_out << end.instance->get_name().str();
        m_out << ':' << end.port->get_name().str();
    }
    void print(const IDENTITY& element) {
        m_out << '{' << std::hex << element.id.get_value() << ':' << element.name.str() << ':' << element.fileline
              << '}';
    }

    std::ostream& m_out;
};

}  // namespace

bool h2v_compare_graphs(const H2V_IGRAPH* first, const H2V_IGRAPH* second, std::ostream& out) {
    // The casts are to references, so a graph of another class throws std::bad_cast. Neither
    // pointer may be null.
    return COMPARISON(out).same(dynamic_cast<const H2V_GRAPH&>(*first), dynamic_cast<const H2V_GRAPH&>(*second));
}
