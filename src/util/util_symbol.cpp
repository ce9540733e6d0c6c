#include "util/util_symbol.h"

#include <ostream>
#include <string>
#include <utility>

#include <absl/container/flat_hash_set.h>
#include <absl/hash/hash.h>
#include <absl/strings/string_view.h>

#include "util/util_error.h"
#include "util/util_indent.h"

namespace UTIL {

struct SYMBOL_TABLE::NAMES {
    /// Hashes and compares a name id by its name, so that the set of ids can be searched by name and each name is
    /// stored once.
    struct BY_NAME {
        using is_transparent = void;

        absl::string_view name(uint32_t id) const { return *(*by_id)[id]; }
        static absl::string_view name(absl::string_view text) { return text; }

        template <class KEY>
        size_t operator()(const KEY& key) const {
            return absl::Hash<absl::string_view>()(name(key));
        }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return name(a) == name(b);
        }

        const std::vector<const std::string*>* by_id;
    };

    NAMES() : ids(0, BY_NAME{&by_id}, BY_NAME{&by_id}) {}
    NAMES(const NAMES&) = delete;
    NAMES& operator=(const NAMES&) = delete;

    /// The id of the name, which is entered if it is new. A name given as a string to move is moved into the table.
    template <class NAME>
    uint32_t add(NAME&& name, uint32_t table_id) {
        const auto entry = ids.lazy_emplace(absl::string_view(name), [&](const auto& construct) {
            const auto name_id = static_cast<uint32_t>(by_id.size());
            if (name_id > SYM::MAX_NAME_ID) TRN_FAIL("Symbol table %u is full: it holds %u names", table_id, name_id);
            // The set finds the new id by its name from now on, so the name goes in first.
            by_id.push_back(&storage.emplace_back(std::forward<NAME>(name)));
            construct(name_id);
        });
        return *entry;
    }

    /// Enters every name of the list; a list that is not const gives up the texts of its new names.
    template <class LIST>
    void add_list(LIST& list, uint32_t table_id, std::vector<SYM>& symbols) {
        ids.reserve(list.size());
        symbols.clear();
        symbols.reserve(list.size());
        // Each name lands at a random place of the set, which is mostly out of the cache: asking for the places of the
        // names a few ahead lets those misses overlap.
        constexpr int AHEAD = 8;
        for (int position = 0; position < list.size(); ++position) {
            if (position + AHEAD < list.size()) ids.prefetch(absl::string_view(list[position + AHEAD]));
            symbols.push_back({table_id, add(std::move(list[position]), table_id)});
        }
    }

    // A deque never moves its elements, so `by_id` can point into it.
    std::deque<std::string> storage;
    std::vector<const std::string*> by_id;
    absl::flat_hash_set<uint32_t, BY_NAME, BY_NAME> ids;
};

SYMBOL_TABLE::SYMBOL_TABLE(uint32_t table_id, SYMBOL_TABLE** registry_entry)
    : m_table_id(table_id), m_registry_entry(registry_entry), m_names(std::make_unique<NAMES>()) {
    add("<UNKNOWN>");
}

SYMBOL_TABLE::~SYMBOL_TABLE() {
    if (m_registry_entry != nullptr) *m_registry_entry = nullptr;
}

uint32_t SYMBOL_TABLE::get_n_names() const {
    return static_cast<uint32_t>(m_names->by_id.size());
}

SYM SYMBOL_TABLE::get_symbol(uint32_t index) const {
    TRN_CHECK_TEXT(index < get_n_names(), "index < m_map.size()");
    return {m_table_id, index};
}

SYM SYMBOL_TABLE::lookup(const std::string& name) const {
    const auto found = m_names->ids.find(absl::string_view(name));
    return {m_table_id, found != m_names->ids.end() ? *found : 0};
}

SYM SYMBOL_TABLE::add(const std::string& name) {
    return {m_table_id, m_names->add(name, m_table_id)};
}

const std::string& SYMBOL_TABLE::get_name(SYM symbol) const {
    TRN_CHECK((symbol.get_name_id() == 0) || (symbol.get_table_id() == m_table_id));
    if (symbol.get_name_id() >= get_n_names()) {
        TRN_FAIL("Unknown symbol: name_id = %u table_id = %u", symbol.get_name_id(), symbol.get_table_id());
    }
    return *m_names->by_id[symbol.get_name_id()];
}

const std::vector<const std::string*>& SYMBOL_TABLE::init_name_fast() {
    m_fast_lookup = true;
    return m_names->by_id;
}

void SYMBOL_TABLE::check_fast_lookup() const {
    TRN_CHECK_TEXT(m_fast_lookup,
                   "Fast symbol lookup is not initialized. Number of symbols initialized: 0. "
                   "Call init_name_fast() first!");
}

const std::string& SYMBOL_TABLE::get_name_fast(SYM symbol) const {
    check_fast_lookup();
    TRN_CHECK(symbol.get_table_id() == m_table_id);
    return *m_names->by_id.at(symbol.get_name_id());
}

const std::string& SYMBOL_TABLE::get_name_fast_at(uint32_t name_id) const {
    check_fast_lookup();
    return *m_names->by_id.at(name_id);
}

void SYMBOL_TABLE::add_names(const PB::SYMBOL_TABLE& names, std::vector<SYM>& symbols) {
    m_names->add_list(names.names(), m_table_id, symbols);
}

void SYMBOL_TABLE::write_names(PB::SYMBOL_TABLE* out) {
    for (const std::string* name : init_name_fast()) out->add_names(*name);
}

void SYMBOL_TABLE::print(std::ostream& out) const {
    const BLOCK table(out, "SYMBOL_TABLE ");
    out << "m_table_id = " << m_table_id << '\n';
    // The registry cannot name the symbols of a table that it does not hold.
    out << "m_unknown = ";
    (m_registry_entry != nullptr ? out << get_symbol(0) : out << get_name(get_symbol(0))) << '\n';
    const LINE_BLOCK map(out, "m_map = ");
    for (uint32_t id = 0; id < get_n_names(); ++id) out << '[' << *m_names->by_id[id] << "] = " << id << '\n';
}

SYMBOL_TABLES::SYMBOL_TABLES() {
    add_table();
}

SYMBOL_TABLE* SYMBOL_TABLES::add_table() {
    const auto i = static_cast<uint32_t>(m_tables.size());
    TRN_CHECK(i < MAX_TABLES);
    SYMBOL_TABLE*& entry = m_tables.emplace_back();
    entry = new SYMBOL_TABLE(i, &entry);
    return entry;
}

SYMBOL_TABLE* SYMBOL_TABLES::get_table(uint32_t table_id) const {
    TRN_CHECK(table_id < MAX_TABLES);
    return m_tables.at(table_id);
}

SYMBOL_TABLE* SYMBOL_TABLES::find_table(uint32_t table_id) const {
    return table_id < m_tables.size() ? m_tables[table_id] : nullptr;
}

void SYMBOL_TABLES::clear() {
    for (SYMBOL_TABLE* table : m_tables) std::unique_ptr<SYMBOL_TABLE>{table}.reset();
    m_tables.clear();
}

std::unique_ptr<SYMBOL_TABLE> SYMBOL_TABLES::create_scratch_table() {
    return std::unique_ptr<SYMBOL_TABLE>(new SYMBOL_TABLE(0, nullptr));
}

void SYMBOL_TABLES::take_names(SYMBOL_TABLE* table, PB::SYMBOL_TABLE& names, std::vector<SYM>& symbols) {
    table->m_names->add_list(*names.mutable_names(), table->m_table_id, symbols);
}

std::ostream& operator<<(std::ostream& out, const SYMBOL_TABLES& tables) {
    const LINE_BLOCK block(out, "SYMBOL_TABLES ");
    out << "m_tables.size() = " << tables.m_tables.size() << '\n';
    for (size_t id = 0; id < tables.m_tables.size(); ++id) {
        out << "table[" << id << "] = ";
        if (const SYMBOL_TABLE* table = tables.m_tables[id]) {
            out << '\n' << *table << '\n';
        } else {
            out << "NULL\n";
        }
    }
    return out;
}

}  // namespace UTIL

UTIL::SYMBOL_TABLES& util_get_symbol_tables(bool clear) {
    static UTIL::SYMBOL_TABLES s_tables;
    if (clear) s_tables.clear();
    return s_tables;
}

void util_clear_symbol_tables() {
    util_get_symbol_tables(true);
}

namespace NS_SYMBOL {
namespace {

const UTIL::SYMBOL_TABLE& table_of(SYM symbol) {
    const UTIL::SYMBOL_TABLE* table = util_get_symbol_tables().get_table(symbol.get_table_id());
    TRN_CHECK_NOT_NULL(table);
    return *table;
}

}  // namespace

std::string lookup_name(SYM symbol) {
    return table_of(symbol).get_name(symbol);
}

const std::string& lookup_name_fast(SYM symbol) {
    return table_of(symbol).get_name_fast(symbol);
}

std::string SYM::get_name() const {
    return lookup_name(*this);
}

const std::string& SYM::get_name_fast() const {
    return lookup_name_fast(*this);
}

std::ostream& print_symbol(std::ostream& out, SYM symbol) {
    // A table number is decimal wherever else it appears, whatever base the host has set on its stream.
    if (util_get_print_table_id(out)) {
        return out << '(' << std::to_string(symbol.get_table_id()) << " : " << symbol.get_name() << ')';
    }
    return out << symbol.get_name_fast();
}

std::ostream& print_table(std::ostream& out, const SYM_TABLE& table) {
    dynamic_cast<const UTIL::SYMBOL_TABLE&>(table).print(out);
    return out;
}

std::ostream& operator<<(std::ostream& out, SYM symbol) {
    return print_symbol(out, symbol);
}

std::ostream& operator<<(std::ostream& out, const SYM_TABLE& table) {
    return print_table(out, table);
}

}  // namespace NS_SYMBOL
