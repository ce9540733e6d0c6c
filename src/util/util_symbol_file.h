#pragma once

#include <iosfwd>
#include <memory>
#include <vector>

#include <absl/functional/function_ref.h>

#include <trnvek/util_streams.h>
#include <trnvek/util_symbol.h>

#include "util/util_protobuf.h"

namespace UTIL {

/// Finds every symbol that is set in a message, extensions included: depth first, by ascending field number. That
/// order decides the external ids, and so the bytes of every file. A symbol is a message of a type named SYMBOL, in
/// whatever package. One of another type than PB::SYMBOL is visited as a PB::SYMBOL that holds its uint32 field
/// `value`, which gets what the visit leaves; a type without such a field is visited as an unset symbol and keeps all
/// it holds.
class PB_WALK {
public:
    virtual ~PB_WALK() = default;

    virtual void visit_symbol(PB::SYMBOL* symbol) = 0;

    void walk(MESSAGE* message);

private:
    void visit_other_symbol(MESSAGE* message);
};

/// For debugging: prints the value of each symbol on standard output.
class PRINTING_WALK final : public PB_WALK {
public:
    void visit_symbol(PB::SYMBOL* symbol) override;
};

/// Walks the message and replaces the value of each symbol by what `convert` makes of it.
void convert_symbols(MESSAGE* message, absl::FunctionRef<uint32_t(uint32_t)> convert);

/// The names that the records of one file use. In memory a symbol belongs to the internal table; in a record it is an
/// external id, a position in this list. A writer converts all its records before it writes the list, because the
/// list grows as it converts; a reader reads the list first, and only once. The list is a table of its own, which takes
/// none of the registry's ids.
class SYMBOL_FILE final : public ISERIALIZABLE {
public:
    /// Borrow the table: to write from it, which needs its `init_name_fast`, or also to read into it.
    void set_internal_const(const SYMBOL_TABLE* table);
    void set_internal(SYMBOL_TABLE* table);

    const SYMBOL_TABLE* get_internal_const() const { return m_internal_const; }
    SYMBOL_TABLE* get_internal() const { return m_internal; }

    /// A symbol of any table but the internal one is an internal error.
    void message_internal_to_external(MESSAGE* message);
    uint32_t internal_to_external(SYM symbol);

    /// An id beyond the list throws std::out_of_range.
    void message_external_to_internal(MESSAGE* message) const;
    SYM external_to_internal(uint32_t external_id) const { return m_external_to_internal.at(external_id); }

    bool read(std::istream& in, int format) override;
    bool read_pb(RECORD_INPUT* input, int format);
    /// An internal error unless something was converted or read before.
    bool write(std::ostream& out, int format) override;

    friend std::ostream& operator<<(std::ostream& out, const SYMBOL_FILE& file);

private:
    static constexpr int32_t NO_TABLE = -1;

    void prepare_for_writing();

    int32_t m_internal_id = NO_TABLE;
    const SYMBOL_TABLE* m_internal_const = nullptr;
    SYMBOL_TABLE* m_internal = nullptr;
    std::unique_ptr<SYMBOL_TABLE> m_external;
    std::vector<SYM> m_external_to_internal;
    // By internal name id, so that a name is hashed once however often it is used; 0 until then.
    std::vector<uint32_t> m_internal_to_external;
};

}  // namespace UTIL
