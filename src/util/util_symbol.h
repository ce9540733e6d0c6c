#pragma once

#include <deque>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <trnvek/util_symbol.h>

namespace UTIL {

/// All symbol tables of the process, by id. The id of a deleted table is not given out again before `clear`.
class SYMBOL_TABLES {
public:
    static constexpr uint32_t MAX_TABLES = 256;

    /// Starts with table 0, so that the default symbol has a name.
    SYMBOL_TABLES();
    SYMBOL_TABLES(const SYMBOL_TABLES&) = delete;
    SYMBOL_TABLES& operator=(const SYMBOL_TABLES&) = delete;
    ~SYMBOL_TABLES() { clear(); }

    /// The registry keeps the table unless the caller deletes it first.
    SYMBOL_TABLE* add_table();
    /// Null for a deleted table; throws std::out_of_range for an id that was not given out.
    SYMBOL_TABLE* get_table(uint32_t table_id) const;
    /// Null also for an id that was not given out.
    SYMBOL_TABLE* find_table(uint32_t table_id) const;
    /// Deletes every table; the next one gets id 0.
    void clear();

    /// A table that takes no id, for numbering names. Only the table itself can turn its symbols back into names.
    static std::unique_ptr<SYMBOL_TABLE> create_scratch_table();

    /// Enters the names as `SYMBOL_TABLE::add_names` does, but moves each new text out of `names` instead of
    /// copying it: a list that is read only to be entered need not keep its texts.
    static void take_names(SYMBOL_TABLE* table, PB::SYMBOL_TABLE& names, std::vector<SYM>& symbols);

    friend std::ostream& operator<<(std::ostream& out, const SYMBOL_TABLES& tables);

private:
    // Each table points at its entry, and empties it when it is deleted.
    std::deque<SYMBOL_TABLE*> m_tables;
};

}  // namespace UTIL

UTIL::SYMBOL_TABLES& util_get_symbol_tables(bool clear = false);

namespace NS_SYMBOL {

std::string lookup_name(SYM symbol);
const std::string& lookup_name_fast(SYM symbol);

std::ostream& print_symbol(std::ostream& out, SYM symbol);
std::ostream& print_table(std::ostream& out, const SYM_TABLE& table);

}  // namespace NS_SYMBOL
