#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include <trnvek/util_symbol.h>

/// A tree in which all nodes of one type have the same children. Numbers its nodes in preorder without expanding it;
/// the root has type 0 and number 0. A type or a child's position out of range throws std::out_of_range.
class UTIL_ITYPEDTREE {
public:
    static constexpr int ROOT_TYPE = 0;
    /// The type of a leaf, and of the root's parent.
    static constexpr int NO_TYPE = -1;
    static constexpr int NO_CHILD = -1;

    class IINSTANCE {
    public:
        virtual ~IINSTANCE() = default;

        virtual NS_SYMBOL::SYM get_name() const = 0;
        /// Not to be asked of a leaf.
        virtual NS_SYMBOL::SYM get_type_name() const = 0;
        virtual int get_type_index() const = 0;
    };

    class ITYPE {
    public:
        virtual ~ITYPE() = default;

        virtual int get_n_instances() const = 0;
        virtual NS_SYMBOL::SYM get_name() const = 0;
        virtual const IINSTANCE& get_instance(int child) const = 0;
        /// The position of the child of that name, or NO_CHILD.
        virtual int find_instance(NS_SYMBOL::SYM name) const = 0;
    };

    class ITYPES {
    public:
        virtual ~ITYPES() = default;

        /// Needed only to parse paths.
        virtual const UTIL::SYMBOL_TABLE* get_symbol_table() const = 0;
        virtual int get_n_types() const = 0;
        virtual const ITYPE& get_type(int type) const = 0;
    };

    /// Leads from the root to a node, and borrows the tree. It holds positions, not names: apart from `parse`, the
    /// operations of PATH find it empty and leave it as it is.
    class IPATH : public NS_SYMBOL::PATH {};

    struct CHILD {
        int type = NO_TYPE;
        /// From the parent's number to the child's; 0 in a type that does not occur in the tree.
        uint64_t offset = 0;
    };

    virtual ~UTIL_ITYPEDTREE() = default;

    /// A path to the root, which the caller owns.
    virtual IPATH* create_path() const = 0;
    virtual int get_n_children(int type) const = 0;
    /// One step down from the node of `type` whose number is `index`.
    virtual void get_child(int type, uint64_t index, int child, int* child_type, uint64_t* child_index) const = 0;
    virtual const std::vector<CHILD>& get_children(int type) const = 0;
    /// The number of nodes in a subtree of that type, its root included.
    virtual uint64_t get_size(int type) const = 0;
    virtual uint64_t get_index(const IPATH& path) const = 0;
    /// Both give false, and leave their outputs untouched, for a number beyond the tree.
    virtual bool get_path(IPATH& path, uint64_t index) const = 0;
    virtual bool locate(int* parent_type, int* type, int* child, uint64_t index) const = 0;
};

/// Borrows the types. An internal error if one of them contains itself.
std::unique_ptr<UTIL_ITYPEDTREE> util_create_typed_tree(const UTIL_ITYPEDTREE::ITYPES& types);

/// Prints "a/b".
std::ostream& operator<<(std::ostream& out, const UTIL_ITYPEDTREE::IPATH& path);
std::ostream& operator<<(std::ostream& out, const UTIL_ITYPEDTREE& tree);
