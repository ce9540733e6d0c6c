#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <trnvek/export.h>
#include <trnvek/pb/symbol_table.pb.h>

namespace NS_SYMBOL {

/// An interned name: the id of its table in the top 8 bits, the id of the name within that table below them.
/// Name 0 of every table is "<UNKNOWN>".
class TRNVEK_EXPORT SYM {
public:
    static constexpr uint32_t NAME_ID_BITS = 24;
    static constexpr uint32_t MAX_NAME_ID = (1U << NAME_ID_BITS) - 1;

    SYM() = default;
    explicit SYM(uint32_t value) : m_value(value) {}
    SYM(uint32_t table_id, uint32_t name_id) : m_value(table_id << NAME_ID_BITS | (name_id & MAX_NAME_ID)) {}
    explicit SYM(const PB::SYMBOL& symbol) : m_value(symbol.value()) {}

    bool operator==(SYM other) const { return m_value == other.m_value; }
    bool operator!=(SYM other) const { return m_value != other.m_value; }
    bool operator<(SYM other) const { return m_value < other.m_value; }

    uint32_t get_value() const { return m_value; }
    uint32_t get_table_id() const { return m_value >> NAME_ID_BITS; }
    uint32_t get_name_id() const { return m_value & MAX_NAME_ID; }
    bool is_known() const { return get_name_id() != 0; }
    bool is_unknown() const { return get_name_id() == 0; }

    /// A copy of the name. The symbol's table must still exist.
    std::string get_name() const;
    std::string str() const { return get_name(); }

    /// The stored name, valid as long as its table. An internal error before `init_name_fast` of that table.
    const std::string& get_name_fast() const;
    const std::string& str_fast() const { return get_name_fast(); }

private:
    uint32_t m_value = 0;
};

class SYM_TABLE {
public:
    virtual ~SYM_TABLE() = default;

    /// The symbol with that name id; an internal error beyond the table.
    virtual SYM get_symbol(uint32_t index) const = 0;
    /// The table's unknown symbol if it lacks the name.
    virtual SYM find_symbol(const std::string& name) const = 0;
};

/// A list of names, outermost first.
class PATH {
public:
    virtual ~PATH() = default;

    virtual int get_size() const = 0;
    virtual SYM get(int index) const = 0;
    virtual void push(SYM name) = 0;
    virtual void pop() = 0;
    virtual bool assign(const std::vector<SYM>& names) = 0;
    /// False at the first name that is not known; the names before it stay in the path.
    virtual bool parse(const std::string& text, char separator) = 0;
};

/// Prints the name, which needs `init_name_fast`; or "(table : name)" on a stream that asks for table ids.
TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, SYM symbol);
TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const SYM_TABLE& table);

}  // namespace NS_SYMBOL

template <>
struct std::hash<NS_SYMBOL::SYM> {
    size_t operator()(NS_SYMBOL::SYM symbol) const noexcept { return symbol.get_value(); }
};

namespace UTIL {

using NS_SYMBOL::SYM;

/// Gives names consecutive ids. Tables come from a process-wide registry of at most 256, and stay there until their
/// owner deletes them or `util_clear_symbol_tables` is called.
class TRNVEK_EXPORT SYMBOL_TABLE final : public NS_SYMBOL::SYM_TABLE {
public:
    ~SYMBOL_TABLE() override;

    SYM get_symbol(uint32_t index) const override;
    SYM find_symbol(const std::string& name) const override { return lookup(name); }

    uint32_t get_table_id() const { return m_table_id; }
    uint32_t get_n_names() const;

    /// The table's unknown symbol if it lacks the name.
    SYM lookup(const std::string& name) const;
    /// The symbol of the name, which is entered if it is new. An internal error when the table is full.
    SYM add(const std::string& name);
    void add_pb(PB::SYMBOL* out, const std::string& name) { out->set_value(add(name).get_value()); }

    /// The unknown symbol of any table is "<UNKNOWN>"; any other foreign symbol is an internal error.
    const std::string& get_name(SYM symbol) const;

    /// Allows the fast lookups from now on, and returns the names in id order.
    const std::vector<const std::string*>& init_name_fast();
    const std::string& get_name_fast(SYM symbol) const;
    const std::string& get_name_fast_at(uint32_t name_id) const;

    /// Enters every name of the list; `symbols` receives their symbols by position.
    void add_names(const PB::SYMBOL_TABLE& names, std::vector<SYM>& symbols);
    /// Appends every name in id order.
    void write_names(PB::SYMBOL_TABLE* out);

    /// Enters `names`, and turns the symbols of `message` from positions in that list into symbols of this table.
    void convert_message_to_internal(const PB::SYMBOL_TABLE& names, google::protobuf::Message* message);
    /// On a fresh table: turns the symbols of `message` from those of `internal` into positions in the list `out`.
    void convert_message_to_external(const SYMBOL_TABLE* internal, PB::SYMBOL_TABLE* out,
                                     google::protobuf::Message* message);

    void print(std::ostream& out) const;

private:
    friend class SYMBOL_TABLES;
    struct NAMES;

    SYMBOL_TABLE(uint32_t table_id, SYMBOL_TABLE** registry_entry);
    void check_fast_lookup() const;

    uint32_t m_table_id;
    SYMBOL_TABLE** m_registry_entry;
    std::unique_ptr<NAMES> m_names;
    bool m_fast_lookup = false;
};

}  // namespace UTIL

/// Deletes every symbol table of the process. Call it only when no object of the library is left.
TRNVEK_EXPORT void util_clear_symbol_tables();
