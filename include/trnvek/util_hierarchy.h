#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include <trnvek/export.h>
#include <trnvek/util_symbol.h>

namespace UTIL {

/// The number of a module occurrence or of one of its ports, counted from the occurrence of some base module.
using NODE = uint64_t;
using MODULE_INDEX = uint32_t;
using INSTANCE_INDEX = uint32_t;
using PORT_INDEX = uint32_t;
using PARTITION_INDEX = uint16_t;
using OCCURENCE_INDEX = uint16_t;

constexpr MODULE_INDEX TOP_MODULE = 0;
constexpr NODE TOP_NODE = 0;

/// Why a `set` failed.
struct ERROR {
    bool m_ok = true;
    std::string m_message;
};

/// An edge inside one occurrence of a partition.
struct PARTITION_NODES {
    /// The partition in the upper 16 bits, its occurrence in the lower.
    uint32_t m_occurence_id = 0;
    NODE m_offset1 = 0;
    NODE m_offset2 = 0;
};

/// Numbers every module occurrence and port below the top module in preorder, without expanding the tree: first the
/// occurrence, then the subtrees of its instances, then its ports. Borrows the modules view, which must outlive it.
/// A module index beyond the view throws std::out_of_range.
class IHIERARCHY {
public:
    static constexpr NODE INVALID_NODE = UINT64_MAX;

    class IPORT {
    public:
        enum DIRECTION { INPUT = 0, OUTPUT = 1, INOUT = 2 };

        virtual ~IPORT() = default;

        virtual SYM get_name() const = 0;
        virtual int get_direction() const = 0;
    };

    class IINSTANCE {
    public:
        virtual ~IINSTANCE() = default;

        virtual SYM get_name() const = 0;
        virtual SYM get_module_name() const = 0;
    };

    class IMODULE {
    public:
        static constexpr INSTANCE_INDEX INSTANCE_INDEX_INVALID = UINT32_MAX;
        static constexpr PORT_INDEX PORT_INDEX_INVALID = UINT32_MAX;

        virtual ~IMODULE() = default;

        virtual SYM get_name() const = 0;
        virtual int get_n_instances() const = 0;
        virtual const IINSTANCE& get_instance(int index) const = 0;
        virtual int get_n_ports() const = 0;
        virtual const IPORT& get_port(int index) const = 0;
    };

    /// The modules that a hierarchy is built over; the first is the top module.
    class IMODULES {
    public:
        static constexpr MODULE_INDEX MODULE_INDEX_INVALID = UINT32_MAX;

        virtual ~IMODULES() = default;

        /// Null if the names come from several tables.
        virtual const SYMBOL_TABLE* get_symbol_table() const = 0;
        virtual int get_n_modules() const = 0;
        virtual const IMODULE& get_module(int index) const = 0;
    };

    /// Leads from a base module through instances to an occurrence, or to one of its ports.
    class IPATH {
    public:
        virtual ~IPATH() = default;

        virtual const IHIERARCHY* get_hierarchy() const = 0;
        virtual int get_n_instances() const = 0;
        virtual MODULE_INDEX get_base_module_index() const = 0;
        virtual INSTANCE_INDEX get_instance(int step) const = 0;
        /// PORT_INDEX_INVALID if the path ends at an occurrence.
        virtual PORT_INDEX get_port() const = 0;
    };

    class IPATH_SETTABLE : public IPATH {
    public:
        /// Leaves no step, no port and no base module.
        virtual void clear() = 0;
        virtual void push_instance(INSTANCE_INDEX instance) = 0;
        virtual void set_base_module_index(MODULE_INDEX module) = 0;
        virtual void set_port(PORT_INDEX port) = 0;
        virtual void set_instances(const std::vector<INSTANCE_INDEX>& instances) = 0;
        /// An unknown `port` means none. False at the first name that leads nowhere; the steps before it stay.
        virtual bool set(const NS_SYMBOL::PATH& names, SYM port, MODULE_INDEX base_module) = 0;
        /// The same for a text such as "/a/b:p". The modules view must have a symbol table.
        virtual bool parse(const std::string& text, MODULE_INDEX base_module) = 0;
    };

    class IOCCURENCE {
    public:
        virtual ~IOCCURENCE() = default;

        /// True to descend into the instances of this occurrence.
        virtual bool occurence(MODULE_INDEX module, NODE first_node, NODE last_node) = 0;
    };

    class IPARTITION {
    public:
        virtual ~IPARTITION() = default;

        virtual MODULE_INDEX get_module_index() const = 0;
        virtual int get_n_occurences() const = 0;
        virtual NODE get_start(OCCURENCE_INDEX occurence) const = 0;
        /// The last node that belongs to the occurrence.
        virtual NODE get_end(OCCURENCE_INDEX occurence) const = 0;
    };

    /// Cuts the nodes into the outermost occurrences of some chosen modules. Partition 0 is the top module, and holds
    /// whatever is left. Borrows the hierarchy. A lookup without a successful `set` is an internal error.
    class IPARTITIONS {
    public:
        static constexpr PARTITION_INDEX TOP_PARTITION = 0;
        static constexpr PARTITION_INDEX PARTITION_INDEX_INVALID = UINT16_MAX;

        virtual ~IPARTITIONS() = default;

        virtual const IHIERARCHY* get_hierarchy() const = 0;
        /// Takes the modules of the partitions 1, 2, and so on. On false, `get_error` tells why.
        virtual bool set(const std::vector<MODULE_INDEX>& module_indexes) = 0;
        virtual const ERROR& get_error() const = 0;
        virtual int get_n_partitions() const = 0;
        virtual const IPARTITION& get_partition(PARTITION_INDEX partition) const = 0;
        virtual SYM get_module_name(PARTITION_INDEX partition) const = 0;
        /// PARTITION_INDEX_INVALID if that module is no partition.
        virtual PARTITION_INDEX get_partition_index(SYM module_name) const = 0;
        /// PARTITION_INDEX_INVALID beyond the hierarchy. For that and for TOP_PARTITION the outputs stay untouched.
        virtual PARTITION_INDEX get_node_partition(OCCURENCE_INDEX* occurence, NODE* offset, NODE node) const = 0;
        /// Likewise; an edge that leaves an occurrence belongs to TOP_PARTITION.
        virtual PARTITION_INDEX get_edge_partition(PARTITION_NODES* nodes, NODE node1, NODE node2) const = 0;
    };

    virtual ~IHIERARCHY() = default;

    virtual const IMODULES* get_modules() const = 0;

    /// The first element of that name, or the invalid index of its kind.
    virtual MODULE_INDEX get_module_index(SYM name) const = 0;
    virtual PORT_INDEX get_port_index(MODULE_INDEX module, SYM name) const = 0;
    virtual INSTANCE_INDEX get_instance_index(MODULE_INDEX module, SYM name) const = 0;

    /// The caller owns the results, which are empty and borrow this hierarchy.
    virtual IPATH_SETTABLE* create_path() const = 0;
    virtual IPARTITIONS* create_partitions() const = 0;

    /// The low 32 bits of the number of nodes in one occurrence of `module`, or of the top module.
    virtual uint32_t get_num_nodes(MODULE_INDEX module) const = 0;
    virtual uint32_t get_num_nodes() const = 0;

    /// The node that `path` leads to, counted from its base module; INVALID_NODE if a step does not exist.
    /// On success `module` receives the module of the last step.
    virtual NODE get_node(MODULE_INDEX* module, const IPATH& path) const = 0;
    virtual NODE get_node(const IPATH& path) const = 0;

    /// The nodes of two paths with the same base module, and the occurrence that their common steps lead to.
    virtual bool get_nodes(NODE* node1, NODE* node2, NODE* common_node, MODULE_INDEX* common_module, const IPATH& p1,
                           const IPATH& p2) const = 0;
    /// The module of the deepest occurrence that holds both nodes, with its node and, unless null, its path.
    virtual MODULE_INDEX get_common_path(IPATH_SETTABLE* path, NODE* common_node, NODE node1, NODE node2,
                                         MODULE_INDEX base_module) const = 0;

    /// One step down from the occurrence of `module` at `node`; INVALID_NODE if it has no such instance.
    /// `child_module` may be null.
    virtual NODE get_instance_node(MODULE_INDEX* child_module, MODULE_INDEX module, NODE node,
                                   INSTANCE_INDEX instance) const = 0;
    /// The node of a port of the occurrence at `node`, and the reverse. Neither checks that the port exists.
    virtual NODE get_port_node(MODULE_INDEX module, NODE node, PORT_INDEX port) const = 0;
    virtual PORT_INDEX get_port_of_node(MODULE_INDEX module, uint32_t module_node, NODE node) const = 0;

    /// The module of the occurrence at `node` and its index in its parent; invalid indexes if it is no occurrence.
    virtual MODULE_INDEX get_instance_module(INSTANCE_INDEX* instance, NODE node, MODULE_INDEX base_module) const = 0;
    virtual MODULE_INDEX get_instance_module(INSTANCE_INDEX* instance, NODE node) const = 0;
    /// The module that owns the port at `node` and the port's index; invalid indexes if it is no port.
    virtual MODULE_INDEX get_port_module(PORT_INDEX* port, NODE node, MODULE_INDEX base_module) const = 0;
    virtual MODULE_INDEX get_port_module(PORT_INDEX* port, NODE node) const = 0;
    /// The module of either kind of node and, unless null, its path; MODULE_INDEX_INVALID beyond the base module.
    virtual MODULE_INDEX get_path(IPATH_SETTABLE* path, NODE node, MODULE_INDEX base_module) const = 0;
    virtual MODULE_INDEX get_path(IPATH_SETTABLE* path, NODE node) const = 0;

    /// Reports the occurrences in preorder, starting with the top module.
    virtual void traverse(IOCCURENCE* listener) const = 0;
};

constexpr NODE INVALID_NODE = IHIERARCHY::INVALID_NODE;
constexpr MODULE_INDEX MODULE_INDEX_INVALID = IHIERARCHY::IMODULES::MODULE_INDEX_INVALID;
constexpr INSTANCE_INDEX INSTANCE_INDEX_INVALID = IHIERARCHY::IMODULE::INSTANCE_INDEX_INVALID;
constexpr PORT_INDEX PORT_INDEX_INVALID = IHIERARCHY::IMODULE::PORT_INDEX_INVALID;

/// Prints "/a/b:p"; the path to the base module itself is "/".
TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const IHIERARCHY::IPATH& path);

TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const IHIERARCHY& hierarchy);
TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const IHIERARCHY::IMODULES& modules);
TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const IHIERARCHY::IMODULE& module);
TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const IHIERARCHY::IINSTANCE& instance);
TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const IHIERARCHY::IPORT& port);
TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const IHIERARCHY::IPARTITIONS& partitions);

}  // namespace UTIL
