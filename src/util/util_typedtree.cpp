#include "util/util_typedtree.h"

#include <algorithm>
#include <ostream>

#include <absl/strings/str_split.h>

#include "util/util_error.h"
#include "util/util_indent.h"

namespace {

using NS_SYMBOL::SYM;

class TPATH final : public UTIL_ITYPEDTREE::IPATH {
public:
    explicit TPATH(const UTIL_ITYPEDTREE::ITYPES& types) : m_types(types) {}

    int get_size() const override { return 0; }
    SYM get(int /*index*/) const override { return {}; }
    void push(SYM /*name*/) override {}
    void pop() override {}
    bool assign(const std::vector<SYM>& /*names*/) override { return false; }
    bool parse(const std::string& text, char separator) override;

    const std::vector<int>& get_positions() const { return m_positions; }
    void set_positions(std::vector<int> positions) { m_positions = std::move(positions); }

    void print(std::ostream& out) const;

private:
    const UTIL_ITYPEDTREE::ITYPES& m_types;
    std::vector<int> m_positions;
};

bool TPATH::parse(const std::string& text, char separator) {
    m_positions.clear();
    if (text.empty()) return true;
    const UTIL::SYMBOL_TABLE* symbol_table = m_types.get_symbol_table();
    TRN_CHECK_NOT_NULL(symbol_table);

    int type = UTIL_ITYPEDTREE::ROOT_TYPE;
    for (const absl::string_view step : absl::StrSplit(text, separator)) {
        const SYM name = symbol_table->lookup(std::string(step));
        if (name.is_unknown() || type == UTIL_ITYPEDTREE::NO_TYPE) return false;
        const UTIL_ITYPEDTREE::ITYPE& parent = m_types.get_type(type);
        const int position = parent.find_instance(name);
        if (position == UTIL_ITYPEDTREE::NO_CHILD) return false;
        m_positions.push_back(position);
        type = parent.get_instance(position).get_type_index();
    }
    return true;
}

void TPATH::print(std::ostream& out) const {
    UTIL::SEPARATOR slash("/");
    int type = UTIL_ITYPEDTREE::ROOT_TYPE;
    for (const int position : m_positions) {
        const UTIL_ITYPEDTREE::IINSTANCE& child = m_types.get_type(type).get_instance(position);
        out << slash << child.get_name().str();
        type = child.get_type_index();
    }
}

class TTREE final : public UTIL_ITYPEDTREE {
public:
    explicit TTREE(const ITYPES& types);

    IPATH* create_path() const override { return new TPATH(m_types); }
    int get_n_children(int type) const override { return static_cast<int>(get_children(type).size()); }
    void get_child(int type, uint64_t index, int child, int* child_type, uint64_t* child_index) const override;
    const std::vector<CHILD>& get_children(int type) const override { return m_tnodes.at(type).children; }
    uint64_t get_size(int type) const override { return m_tnodes.at(type).size; }
    uint64_t get_index(const IPATH& path) const override;
    bool get_path(IPATH& path, uint64_t index) const override;
    bool locate(int* parent_type, int* type, int* child, uint64_t index) const override;

    void print(std::ostream& out) const;

private:
    struct TNODE {
        /// 0 until the type is entered, and complete when it is measured.
        uint64_t size = 0;
        bool is_measured = false;
        std::vector<CHILD> children;
    };

    void measure(int root);
    /// Calls `step` with the parent's type, the position and the child's type of each step from the root to a node.
    template <class STEP>
    void descend(uint64_t index, STEP step) const;
    void print_type(std::ostream& out, int type) const;

    const ITYPES& m_types;
    std::vector<TNODE> m_tnodes;
};

TTREE::TTREE(const ITYPES& types) : m_types(types), m_tnodes(types.get_n_types()) {
    for (int type = 0; type < types.get_n_types(); ++type) {
        if (!m_tnodes[type].is_measured) measure(type);
    }
}

// Depth first, on a stack of its own: the types decide how deep it gets.
void TTREE::measure(int root) {
    std::vector<int> entered{root};
    m_tnodes[root].size = 1;
    while (!entered.empty()) {
        const ITYPE& type = m_types.get_type(entered.back());
        TNODE& tnode = m_tnodes[entered.back()];
        const int position = static_cast<int>(tnode.children.size());
        if (position == type.get_n_instances()) {
            tnode.is_measured = true;
            entered.pop_back();
            continue;
        }

        const int child_type = type.get_instance(position).get_type_index();
        if (child_type != NO_TYPE && !m_tnodes.at(child_type).is_measured) {
            if (m_tnodes[child_type].size != 0) {
                TRN_FAIL("Module %s contains itself", m_types.get_type(child_type).get_name().str());
            }
            m_tnodes[child_type].size = 1;
            entered.push_back(child_type);
            continue;
        }

        tnode.children.push_back({child_type, root == ROOT_TYPE ? tnode.size : 0});
        tnode.size += child_type != NO_TYPE ? m_tnodes[child_type].size : 1;
        if (tnode.size > INT64_MAX) TRN_FAIL("Overflowed number of nodes on module %s", type.get_name().str());
    }
}

void TTREE::get_child(int type, uint64_t index, int child, int* child_type, uint64_t* child_index) const {
    const CHILD& entry = get_children(type).at(child);
    *child_type = entry.type;
    *child_index = index + entry.offset;
}

uint64_t TTREE::get_index(const IPATH& path) const {
    int type = ROOT_TYPE;
    uint64_t index = 0;
    for (const int position : dynamic_cast<const TPATH&>(path).get_positions()) {
        get_child(type, index, position, &type, &index);
    }
    return index;
}

template <class STEP>
void TTREE::descend(uint64_t index, STEP step) const {
    for (int type = ROOT_TYPE; index != 0;) {
        const std::vector<CHILD>& children = get_children(type);
        const auto starts_in_time = [&](const CHILD& candidate) { return candidate.offset <= index; };
        const auto child = std::partition_point(children.begin(), children.end(), starts_in_time) - 1;
        step(type, static_cast<int>(child - children.begin()), child->type);
        index -= child->offset;
        type = child->type;
    }
}

bool TTREE::get_path(IPATH& path, uint64_t index) const {
    if (index >= get_size(ROOT_TYPE)) return false;
    std::vector<int> positions;
    descend(index, [&](int /*parent_type*/, int position, int /*type*/) { positions.push_back(position); });
    dynamic_cast<TPATH&>(path).set_positions(std::move(positions));
    return true;
}

bool TTREE::locate(int* parent_type, int* type, int* child, uint64_t index) const {
    if (index >= get_size(ROOT_TYPE)) return false;
    const auto report = [&](int from_type, int position, int to_type) {
        *parent_type = from_type;
        *child = position;
        *type = to_type;
    };
    report(NO_TYPE, NO_CHILD, ROOT_TYPE);
    descend(index, report);
    return true;
}

void TTREE::print_type(std::ostream& out, int type) const {
    const ITYPE& names = m_types.get_type(type);
    out << names.get_name() << "(size = " << get_size(type) << ", ";
    UTIL::SEPARATOR comma(", ");
    for (int position = 0; position < names.get_n_instances(); ++position) {
        const IINSTANCE& child = names.get_instance(position);
        out << comma;
        (child.get_type_index() != NO_TYPE ? out << child.get_type_name() : out << "<>") << ": " << child.get_name();
    }
    out << " | size = " << get_size(type) << ", children = {";
    for (const CHILD& child : get_children(type)) out << child.type << ':' << child.offset << ' ';
    out << "})";
}

void TTREE::print(std::ostream& out) const {
    out << "\n{\n";
    for (int type = 0; type < m_types.get_n_types(); ++type) {
        out << "   [" << type << "] = ";
        print_type(out, type);
        out << '\n';
    }
    out << "}\n";
}

}  // namespace

std::unique_ptr<UTIL_ITYPEDTREE> util_create_typed_tree(const UTIL_ITYPEDTREE::ITYPES& types) {
    return std::make_unique<TTREE>(types);
}

std::ostream& operator<<(std::ostream& out, const UTIL_ITYPEDTREE::IPATH& path) {
    dynamic_cast<const TPATH&>(path).print(out);
    return out;
}

std::ostream& operator<<(std::ostream& out, const UTIL_ITYPEDTREE& tree) {
    dynamic_cast<const TTREE&>(tree).print(out);
    return out;
}
