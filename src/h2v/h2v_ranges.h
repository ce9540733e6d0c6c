/*
 * Lets range-based for loops run over graph elements that the interfaces give out only by count
 * and index. A range holds just the owner and a size, and its iterator calls the getter at each
 * dereference. The free functions pair each getter with its count, and overloads such as `ports`
 * are chosen by the argument's type.
 */
#pragma once

#include <cstdint>
#include <iterator>

#include <trnvek/h2v_graph.h>

/// The elements that `GET` hands out by index, as a range of pointers.
template <class OWNER, class ELEMENT, ELEMENT* (OWNER::*GET)(int) const>
class H2V_RANGE {
public:
    struct ITERATOR {
        using iterator_category = std::input_iterator_tag;
        using value_type = ELEMENT*;
        using difference_type = int;
        using pointer = void;
        using reference = ELEMENT*;

        const OWNER* owner;
        int index;

        // The pointer comes by value from the getter, so there is no stored element to refer to.
        ELEMENT* operator*() const { return (owner->*GET)(index); }
        ITERATOR& operator++() {
            ++index;
            return *this;
        }
        // Compares positions alone, so only iterators of the same range may be compared.
        bool operator==(const ITERATOR& other) const { return index == other.index; }
        bool operator!=(const ITERATOR& other) const { return index != other.index; }
    };

    // The count is taken once: elements added during a loop are not visited. The owner must
    // outlive the range.
    H2V_RANGE(const OWNER* owner, uint32_t size) : m_owner(owner), m_size(static_cast<int>(size)) {}

    ITERATOR begin() const { return {m_owner, 0}; }
    ITERATOR end() const { return {m_owner, m_size}; }

private:
    const OWNER* m_owner;
    int m_size;
};

inline auto modules(const H2V_IGRAPH* graph) {
    return H2V_RANGE<H2V_IGRAPH, H2V_IMODULE, &H2V_IGRAPH::get_module>(graph, graph->get_num_modules());
}

inline auto ports(const H2V_IMODULE* module) {
    return H2V_RANGE<H2V_IMODULE, H2V_IPORT, &H2V_IMODULE::get_port>(module, module->get_num_ports());
}

inline auto nets(const H2V_IMODULE* module) {
    return H2V_RANGE<H2V_IMODULE, H2V_INET, &H2V_IMODULE::get_net>(module, module->get_num_nets());
}

inline auto instances(const H2V_IMODULE* module) {
    return H2V_RANGE<H2V_IMODULE, H2V_IINSTANCE, &H2V_IMODULE::get_instance>(module, module->get_num_instances());
}

// Yields instances as `instances` does, but through the module's separate reference list and
// count.
inline auto references(const H2V_IMODULE* module) {
    return H2V_RANGE<H2V_IMODULE, H2V_IINSTANCE, &H2V_IMODULE::get_reference>(module, module->get_num_references());
}

inline auto portrefs(const H2V_IINSTANCE* instance) {
    return H2V_RANGE<H2V_IINSTANCE, H2V_IPORT_REF, &H2V_IINSTANCE::get_portref>(instance, instance->get_num_portrefs());
}

inline auto ports(const H2V_INET* net) {
    return H2V_RANGE<H2V_INET, H2V_IPORT, &H2V_INET::get_port>(net, net->get_num_ports());
}

inline auto portrefs(const H2V_INET* net) {
    return H2V_RANGE<H2V_INET, H2V_IPORT_REF, &H2V_INET::get_portref>(net, net->get_num_portrefs());
}
