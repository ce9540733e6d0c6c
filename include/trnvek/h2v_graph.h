#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include <trnvek/export.h>
#include <trnvek/util_hierarchy.h>
#include <trnvek/util_symbol.h>

/// A hierarchical netlist. The graph owns all its elements: no pointer that a query gives needs deleting.

class H2V_IANNSS;
class H2V_IGRAPH;
class H2V_IINSTANCE;
class H2V_IINSTANCE_PATHS;
class H2V_IINSTANCE_TREE;
class H2V_IMODULE;
class H2V_INET;
class H2V_IPORT;
class H2V_IPORT_REF;
class TRN_ITRAVERSE;
class TRN_IVISITOR;

/// The instances that lead from a root module down to an occurrence, outermost first.
using H2V_INSTANCES = std::vector<H2V_IINSTANCE*>;

/// The primitives that a trace passes through. Any other code but the first ends it.
enum H2V_PRIMITIVE : uint32_t {
    H2V_NOT_PRIMITIVE = 0,
    H2V_PRIMITIVE_INV = 5,  ///< port 0 in, port 1 out
    H2V_PRIMITIVE_TRI = 6,  ///< port 0 in, port 2 out
    H2V_PRIMITIVE_BUF = 7,  ///< port 0 in, port 1 out
};

/// An element's kind in the top 8 bits, and below them its number among all elements of that kind in its graph.
class H2V_ID {
public:
    enum KIND : uint32_t { GRAPH = 0, MODULE = 1, PORT = 2, NET = 3, INSTANCE = 4, PORT_REF = 5 };

    static constexpr uint32_t INDEX_BITS = 24;
    static constexpr uint32_t MAX_INDEX = (1U << INDEX_BITS) - 1;

    H2V_ID() = default;
    explicit H2V_ID(uint32_t value) : m_value(value) {}
    H2V_ID(KIND kind, uint32_t index) : m_value((kind << INDEX_BITS) + index) {}

    bool operator==(H2V_ID other) const { return m_value == other.m_value; }
    bool operator!=(H2V_ID other) const { return m_value != other.m_value; }

    uint32_t get_value() const { return m_value; }
    KIND get_kind() const { return static_cast<KIND>(m_value >> INDEX_BITS); }
    uint32_t get_index() const { return m_value & MAX_INDEX; }

private:
    uint32_t m_value = 0;
};

/// Where an element stands in the sources that its graph was made from.
class H2V_IFILELINE {
public:
    virtual ~H2V_IFILELINE() = default;

    /// Throws std::out_of_range if the element's graph has no name for the file.
    virtual NS_SYMBOL::SYM get_file(const H2V_IGRAPH* graph) const = 0;
    virtual uint32_t get_line() const = 0;
};

class H2V_IGRAPH_NODE {
public:
    virtual ~H2V_IGRAPH_NODE() = default;

    /// Call the visitor's operation for this kind of element.
    virtual void accept_enter(TRN_IVISITOR& visitor) = 0;
    virtual void accept_leave(TRN_IVISITOR& visitor) = 0;

    virtual H2V_ID get_id() const = 0;
    /// A port reference has neither name nor location; asking is an internal error. A graph's location is null.
    virtual NS_SYMBOL::SYM get_name() const = 0;
    virtual const H2V_IFILELINE* get_fileline() const = 0;
};

class H2V_IPORT : public H2V_IGRAPH_NODE {
public:
    using DIRECTION = UTIL::IHIERARCHY::IPORT::DIRECTION;

    virtual H2V_IMODULE* get_parent() const = 0;
    virtual UTIL::PORT_INDEX get_index() const = 0;
    /// The net inside the port's module, or null.
    virtual H2V_INET* get_net() const = 0;
    virtual uint32_t get_direction() const = 0;
    virtual bool is_input() const = 0;
    virtual bool is_output() const = 0;
    virtual bool is_inout() const = 0;
};

/// A pin: where one port of an instance's master meets a net of the module around the instance.
class H2V_IPORT_REF : public H2V_IGRAPH_NODE {
public:
    virtual H2V_IPORT* get_port() const = 0;
    /// Null if the pin is unconnected.
    virtual H2V_INET* get_net() const = 0;
    virtual H2V_IINSTANCE* get_instance() const = 0;
    virtual bool is_input() const = 0;
    virtual bool is_output() const = 0;
    virtual bool is_inout() const = 0;
};

/// Joins ports of its module and pins of that module's instances. An index out of range is an internal error.
class H2V_INET : public H2V_IGRAPH_NODE {
public:
    virtual H2V_IMODULE* get_parent() const = 0;
    virtual uint32_t get_num_ports() const = 0;
    virtual uint32_t get_num_portrefs() const = 0;
    virtual H2V_IPORT* get_port(int index) const = 0;
    virtual H2V_IPORT_REF* get_portref(int index) const = 0;
};

class H2V_IINSTANCE : public H2V_IGRAPH_NODE {
public:
    virtual UTIL::INSTANCE_INDEX get_index() const = 0;
    /// The module that contains the instance.
    virtual H2V_IMODULE* get_parent() const = 0;
    /// The master: the module that is instantiated.
    virtual H2V_IMODULE* get_module() const = 0;
    /// The pin for a port of the master, or null.
    virtual H2V_IPORT_REF* lookup_portref(const H2V_IPORT* port) const = 0;
    /// Throws std::out_of_range.
    virtual H2V_IPORT_REF* get_portref(int index) const = 0;
    virtual uint32_t get_portref_index(const H2V_IPORT_REF* portref) const = 0;
    virtual uint32_t get_num_portrefs() const = 0;
    virtual bool is_empty() const = 0;
};

/// A lookup finds the last element of that name, or gives null or the invalid index. An index out of range is an
/// internal error. The index of an element is defined only for the module's own elements.
class H2V_IMODULE : public H2V_IGRAPH_NODE {
public:
    virtual H2V_IGRAPH* get_graph() const = 0;
    virtual UTIL::MODULE_INDEX get_index() const = 0;
    virtual H2V_IPORT* lookup_port(NS_SYMBOL::SYM name) const = 0;
    virtual H2V_IPORT* get_port(int index) const = 0;
    virtual H2V_INET* get_net(int index) const = 0;
    virtual H2V_IINSTANCE* lookup_instance(NS_SYMBOL::SYM name) const = 0;
    virtual H2V_IINSTANCE* get_instance(int index) const = 0;
    /// One of the instances, anywhere in the graph, whose master this module is.
    virtual H2V_IINSTANCE* get_reference(int index) const = 0;
    virtual uint32_t get_num_ports() const = 0;
    virtual uint32_t get_num_nets() const = 0;
    virtual uint32_t get_num_instances() const = 0;
    virtual uint32_t get_num_references() const = 0;
    virtual UTIL::PORT_INDEX get_port_index(const H2V_IPORT* port) const = 0;
    virtual UTIL::INSTANCE_INDEX lookup_instance_index(NS_SYMBOL::SYM name) const = 0;
    virtual UTIL::INSTANCE_INDEX get_instance_index(const H2V_IINSTANCE* instance) const = 0;
    virtual uint32_t get_net_index(const H2V_INET* net) const = 0;
    /// Whether the module has neither instances nor nets.
    virtual bool is_empty() const = 0;
    virtual bool is_primitive() const = 0;
    virtual uint32_t get_primitive_type() const = 0;
};

/// Pairs modules of one graph with modules of another.
class H2V_IMODULE_MATCH {
public:
    virtual ~H2V_IMODULE_MATCH() = default;

    /// The partner in the other graph, or null.
    virtual H2V_IMODULE* get_match(const H2V_IMODULE* module) const = 0;
    /// For each port of `module`, the symbol that names it in the other graph.
    virtual std::vector<NS_SYMBOL::SYM> get_port_names(const H2V_IMODULE* module) const = 0;
};

class H2V_IGRAPH : public H2V_IGRAPH_NODE {
public:
    /// A hierarchy path that reads its steps from the caller's list of instances, which it borrows.
    class IHPATH : public UTIL::IHIERARCHY::IPATH {
    public:
        virtual void set_hierarchy(const UTIL::IHIERARCHY* hierarchy) = 0;
        /// From the top module to an occurrence.
        virtual void set_instances(const H2V_INSTANCES* instances) = 0;
        /// A null port means none, a null base the top module.
        virtual void set_instances_and_port(const H2V_INSTANCES* instances, const H2V_IPORT* port,
                                            const H2V_IMODULE* base_module) = 0;
        virtual void set(const H2V_INSTANCES* instances, UTIL::PORT_INDEX port, UTIL::MODULE_INDEX base_module) = 0;
        virtual const H2V_INSTANCES* get_instances() const = 0;
    };

    virtual uint32_t get_num_modules() const = 0;
    /// The first module. Like `get_module`, throws std::out_of_range if there is none.
    virtual H2V_IMODULE* get_top_module() const = 0;
    /// The last module of that name, or null.
    virtual H2V_IMODULE* lookup_module(NS_SYMBOL::SYM name) const = 0;
    virtual H2V_IMODULE* get_module(int index) const = 0;
    virtual UTIL::MODULE_INDEX lookup_module_index(NS_SYMBOL::SYM name) const = 0;
    virtual UTIL::SYMBOL_TABLE* get_symbol_table() const = 0;

    /// Views that the caller owns and that borrow the graphs. In a hybrid view, a module of this graph that has a
    /// partner in `other` shows the partner's instances instead of its own.
    virtual H2V_IINSTANCE_PATHS* create_instance_paths() const = 0;
    virtual H2V_IINSTANCE_TREE* create_instance_tree(bool port_tree) const = 0;
    virtual H2V_IGRAPH* create_hybrid_graph(const H2V_IGRAPH* other, const H2V_IMODULE_MATCH* match) const = 0;
    virtual UTIL::IHIERARCHY::IMODULES* create_hierarchy() const = 0;
    virtual UTIL::IHIERARCHY::IMODULES* create_hybrid_hierarchy(const H2V_IGRAPH* other,
                                                                const H2V_IMODULE_MATCH* match) const = 0;
    virtual IHPATH* create_hpath() const = 0;

    /// Notes for every port and pin what drives it and what it drives within its module. Only the first call works.
    virtual void populate_fanin_fanout(H2V_IANNSS* annotations) = 0;
};

/// What a walk over a graph calls before and after each element that it reaches.
class TRN_IVISITOR {
public:
    virtual ~TRN_IVISITOR() = default;

    virtual void enter_portref(H2V_IPORT_REF* /*portref*/) {}
    virtual void enter_port(H2V_IPORT* /*port*/) {}
    virtual void enter_net(H2V_INET* /*net*/) {}
    virtual void enter_instance(H2V_IINSTANCE* /*instance*/) {}
    virtual void enter_module(H2V_IMODULE* /*module*/) {}
    virtual void enter_graph(H2V_IGRAPH* /*graph*/) {}

    virtual void leave_portref(H2V_IPORT_REF* /*portref*/) {}
    virtual void leave_port(H2V_IPORT* /*port*/) {}
    virtual void leave_net(H2V_INET* /*net*/) {}
    virtual void leave_instance(H2V_IINSTANCE* /*instance*/) {}
    virtual void leave_module(H2V_IMODULE* /*module*/) {}
    virtual void leave_graph(H2V_IGRAPH* /*graph*/) {}

    /// Lends the visitor the walk that drives it, so that it can ask where it is.
    virtual void set_traverse(TRN_ITRAVERSE* traverse) = 0;
};
