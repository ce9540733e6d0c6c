#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include <trnvek/export.h>
#include <trnvek/h2v_graph.h>

/// Two views that name and number the occurrences of a graph's instances without expanding its hierarchy.
/// They and their paths borrow the graph, which must not change meanwhile.

/// Names an occurrence by the instances that lead to it from the top module.
class H2V_IINSTANCE_PATHS {
public:
    /// Its `parse` splits at "/", whatever separator it is given, and accepts every name of the graph.
    /// Popping from an empty path does nothing.
    class IPATH : public NS_SYMBOL::PATH {};

    virtual ~H2V_IINSTANCE_PATHS() = default;

    /// An empty path, which the caller owns.
    virtual IPATH* create_path() const = 0;
    /// The instance of the last step; null if the path is empty or a step does not exist.
    virtual H2V_IINSTANCE* get_instance(const IPATH& path) const = 0;
    /// "T:[A:a/B:b]": the top module, then the master and name of each step. One that does not exist ends the list as
    /// "/NULL:name".
    virtual std::string to_string(const IPATH& path) const = 0;
};

/// Gives every occurrence a flat index, in preorder from 0 for the top module. A type is the index of a module, or -1
/// for a port. A type or a child's position out of range throws std::out_of_range.
class H2V_IINSTANCE_TREE {
public:
    enum TREE_TYPE {
        INSTANCE_TREE = 0,  ///< The children of a module are its instances.
        PORT_TREE = 1,      ///< Its instances, then its ports; the indexes are the nodes of UTIL::IHIERARCHY.
    };

    /// Borrows the tree. It is filled by `get_path` or, in an INSTANCE_TREE, by `parse`; the other operations of PATH
    /// find it empty and leave it as it is.
    class IPATH : public NS_SYMBOL::PATH {};

    virtual ~H2V_IINSTANCE_TREE() = default;

    virtual TREE_TYPE get_tree_type() const = 0;
    /// A path to the top module, which the caller owns.
    virtual IPATH* create_path() const = 0;
    /// Always null. They keep the later operations in their slots.
    virtual void* reserved_1() const = 0;
    virtual void* reserved_2() const = 0;
    virtual H2V_IMODULE* get_module(int module) const = 0;
    virtual H2V_IINSTANCE* get_instance(int module, int instance) const = 0;
    virtual int get_num_children(int type) const = 0;
    /// One step down from the occurrence of `type` at `index`.
    virtual void get_child(int type, uint64_t index, int child, int* child_type, uint64_t* child_index) const = 0;
    /// The number of flat indexes.
    virtual uint64_t get_size() const = 0;
    /// Of the occurrence that the instances lead to or, unless `port` is null, of that port of it, which needs a
    /// PORT_TREE. A port of another module draws a warning, and stands for the port with its index.
    virtual uint64_t get_flat_index(const H2V_INSTANCES& instances, const H2V_IPORT* port) const = 0;
    virtual uint64_t get_path_index(const IPATH& path) const = 0;
    /// Both give false for an index beyond the tree. For the top module, `parent_type` and `child` are -1.
    virtual bool get_path(IPATH& path, uint64_t index) const = 0;
    virtual bool locate(int* parent_type, int* type, int* child, uint64_t index) const = 0;
};

namespace H2V {

/// Both print "a/b".
TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const H2V_IINSTANCE_PATHS::IPATH& path);
TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const H2V_IINSTANCE_TREE::IPATH& path);

/// Prints one line for each module, with its children and their offsets.
TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const H2V_IINSTANCE_TREE& tree);

}  // namespace H2V
