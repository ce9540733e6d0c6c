/*
 * Rewrites the symbol values inside protobuf messages by reflection, and reads and writes the list
 * of names that gives those values a meaning outside the process. PB_WALK::walk follows the fields
 * that can lead to a symbol and hands each one to visit_symbol, where CONVERTING_WALK applies the
 * caller's function. SYMBOL_FILE supplies that function in both directions: writing enters names
 * in m_external as messages are converted, and reading fills m_external_to_internal from the
 * stored list. An internal table has to be set before either.
 */
#include "util/util_symbol_file.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>

#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>

#include "util/util_error.h"
#include "util/util_indent.h"
#include "util/util_symbol.h"

namespace UTIL {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using FIELDS = std::vector<const FieldDescriptor*>;

// FindAllExtensions appends to the declared fields in an order of its own, so the joint list is
// sorted by number to give walks one fixed order. Scalar, string and enum fields have no message
// type and are dropped, which lets callers use message_type() without a null check.
FIELDS message_fields(const Descriptor* type) {
    FIELDS fields;
    for (int i = 0; i < type->field_count(); ++i) fields.push_back(type->field(i));
    type->file()->pool()->FindAllExtensions(type, &fields);
    const auto is_scalar = [](const FieldDescriptor* field) { return field->message_type() == nullptr; };
    fields.erase(std::remove_if(fields.begin(), fields.end(), is_scalar), fields.end());
    std::sort(fields.begin(), fields.end(), [](const auto* a, const auto* b) { return a->number() < b->number(); });
    return fields;
}

bool is_symbol(const Descriptor* type) {
    return type->name() == "SYMBOL";
}

// Searches the graph of message types, which may contain cycles. A type met a second time answers
// false, because its first search reports any symbol itself. With A holding B, and B holding A and
// SYMBOL, the search from A enters B, gets false for A, then true for SYMBOL. Inside a cycle an
// inner false may just mean already seen, so the starting type's answer is the one to keep.
bool can_hold_symbols(const Descriptor* type, absl::flat_hash_set<const Descriptor*>& seen) {
    if (is_symbol(type)) return true;
    if (!seen.insert(type).second) return false;
    const FIELDS fields = message_fields(type);
    return std::any_of(fields.begin(), fields.end(),
                       [&](const FieldDescriptor* field) { return can_hold_symbols(field->message_type(), seen); });
}

// Worked out once per type, so that a walk never enters the many sub-messages that hold only numbers.
const FIELDS& fields_with_symbols(const Descriptor* type) {
    // A walk holds a reference to one list while its recursion adds lists for other types. Entries
    // of a std::map stay in place when others are inserted; a container that moves its elements
    // would break the loop in walk.
    static std::map<const Descriptor*, FIELDS> s_fields;
    const auto [entry, is_new] = s_fields.try_emplace(type);
    if (is_new) {
        for (const FieldDescriptor* field : message_fields(type)) {
            // Each field gets a fresh set. With a shared one, a second field of the same type as
            // the first would be answered false and left out of the walk.
            absl::flat_hash_set<const Descriptor*> seen;
            if (can_hold_symbols(field->message_type(), seen)) entry->second.push_back(field);
        }
    }
    return entry->second;
}

class CONVERTING_WALK final : public PB_WALK {
public:
    explicit CONVERTING_WALK(absl::FunctionRef<uint32_t(uint32_t)> convert) : m_convert(convert) {}

    void visit_symbol(PB::SYMBOL* symbol) override { symbol->set_value(m_convert(symbol->value())); }

private:
    absl::FunctionRef<uint32_t(uint32_t)> m_convert;
};

[[noreturn]] void fail_on_foreign_symbol(int32_t internal_id, SYM symbol) {
    std::cout << "Internal: table id = " << internal_id << "\nSymbol: table id = " << symbol.get_table_id()
              << "\nSymbol = " << symbol.get_name() << "\nInternal symbol should come from internal table" << std::endl;
    TRN_FAIL("should not happen");
}

/// The name in the bytes of an EXTERNAL_SYMBOL if they hold it as protobuf writes a name shorter than 128 bytes: as
/// its tag, a length of one byte, and the text, in ASCII. Protobuf judges any other bytes, and says so of a text that
/// is not UTF-8.
std::optional<absl::string_view> get_short_name(absl::string_view bytes) {
    constexpr char NAME_TAG = PB::EXTERNAL_SYMBOL::kNameFieldNumber << 3 | 2;
    constexpr size_t HEADER_BYTES = 2;
    constexpr size_t MAX_SHORT_NAME = 127;
    if (bytes.size() < HEADER_BYTES || bytes[0] != NAME_TAG) return std::nullopt;
    const auto length = static_cast<uint8_t>(bytes[1]);
    // A length byte above 127 begins a longer varint. The length must also cover exactly the rest:
    // 5 bytes with length 3 hold a name, while 6 bytes with length 3 hold something more and go to
    // the full parser.
    if (length > MAX_SHORT_NAME || length != bytes.size() - HEADER_BYTES) return std::nullopt;
    const absl::string_view name = bytes.substr(HEADER_BYTES);
    if (!std::all_of(name.begin(), name.end(), [](char c) { return absl::ascii_isascii(c); })) return std::nullopt;
    return name;
}

void print_table_line(std::ostream& out, const char* label, const SYMBOL_TABLE* table) {
    out << label << " = ";
    (table != nullptr ? out << *table : out << "NULL") << '\n';
}

}  // namespace

void PB_WALK::walk(MESSAGE* message) {
    const Descriptor* type = message->GetDescriptor();
    if (type == PB::SYMBOL::descriptor()) return visit_symbol(static_cast<PB::SYMBOL*>(message));
    if (is_symbol(type)) return visit_other_symbol(message);

    const google::protobuf::Reflection* reflection = message->GetReflection();
    for (const FieldDescriptor* field : fields_with_symbols(type)) {
        if (field->is_repeated()) {
            const int size = reflection->FieldSize(*message, field);
            for (int i = 0; i < size; ++i) walk(reflection->MutableRepeatedMessage(message, field, i));
        } else if (reflection->HasField(*message, field)) {
            // MutableMessage would create an absent sub-message and so alter the record, hence the
            // HasField test before it.
            walk(reflection->MutableMessage(message, field));
        }
    }
}

// Such a symbol is ours in name only, so its number is found by the name and type of the field.
void PB_WALK::visit_other_symbol(MESSAGE* message) {
    const FieldDescriptor* value = message->GetDescriptor()->FindFieldByName("value");
    const bool has_number =
        value != nullptr && !value->is_repeated() && value->cpp_type() == FieldDescriptor::CPPTYPE_UINT32;
    const google::protobuf::Reflection* reflection = message->GetReflection();
    // The visitor gets a temporary symbol, whose value is copied back if one is set after the
    // visit. Without a usable number field the visitor still runs, so a conversion may enter a
    // name although its result is dropped.
    PB::SYMBOL symbol;
    if (has_number && reflection->HasField(*message, value)) symbol.set_value(reflection->GetUInt32(*message, value));
    visit_symbol(&symbol);
    if (has_number && symbol.has_value()) reflection->SetUInt32(message, value, symbol.value());
}

void PRINTING_WALK::visit_symbol(PB::SYMBOL* symbol) {
    std::cout << "visit_symbol " << symbol->value() << '\n';
}

void convert_symbols(MESSAGE* message, absl::FunctionRef<uint32_t(uint32_t)> convert) {
    CONVERTING_WALK(convert).walk(message);
}

// A value in the message is a position in names: with the names a and b, the value 1 becomes this
// table's symbol for b. A position past the list throws std::out_of_range, and symbols converted
// before that keep their new values.
void SYMBOL_TABLE::convert_message_to_internal(const PB::SYMBOL_TABLE& names, MESSAGE* message) {
    std::vector<SYM> symbols;
    add_names(names, symbols);
    convert_symbols(message, [&](uint32_t position) { return symbols.at(position).get_value(); });
}

void SYMBOL_TABLE::convert_message_to_external(const SYMBOL_TABLE* internal, PB::SYMBOL_TABLE* out, MESSAGE* message) {
    convert_symbols(message, [&](uint32_t value) {
        const SYM symbol(value);
        TRN_CHECK_TEXT(symbol.get_table_id() == internal->get_table_id(),
                       "internal_symbol.get_table_id() == m_internal_id");
        return add(internal->get_name(symbol)).get_name_id();
    });
    write_names(out);
}

// The cache is indexed by the name ids of the previous table, so it is emptied. The external list
// stays, and with it the external ids already given out. With m_internal null, read_pb refuses to
// run until set_internal is called.
void SYMBOL_FILE::set_internal_const(const SYMBOL_TABLE* table) {
    m_internal_id = static_cast<int32_t>(table->get_table_id());
    m_internal_const = table;
    m_internal = nullptr;
    m_internal_to_external.clear();
}

void SYMBOL_FILE::set_internal(SYMBOL_TABLE* table) {
    set_internal_const(table);
    m_internal = table;
}

void SYMBOL_FILE::prepare_for_writing() {
    if (m_external == nullptr) m_external = SYMBOL_TABLES::create_scratch_table();
    TRN_CHECK_TEXT(m_internal_id != NO_TABLE, "m_internal_id != -1");
}

uint32_t SYMBOL_FILE::internal_to_external(SYM symbol) {
    prepare_for_writing();
    if (static_cast<int32_t>(symbol.get_table_id()) != m_internal_id) fail_on_foreign_symbol(m_internal_id, symbol);

    const std::string& name = m_internal_const->get_name_fast_at(symbol.get_name_id());
    // The internal table may have grown since the last call; resize keeps the stored ids and fills
    // new places with 0. It has to precede the reference below, which a reallocation would
    // invalidate. If name 7 first gets external id 3, entry 7 turns from 0 to 3 and later uses
    // skip add.
    m_internal_to_external.resize(m_internal_const->get_n_names());
    uint32_t& external_id = m_internal_to_external[symbol.get_name_id()];
    if (external_id == 0) external_id = m_external->add(name).get_name_id();
    return external_id;
}

void SYMBOL_FILE::message_internal_to_external(MESSAGE* message) {
    // Called here although internal_to_external does it too: a message without symbols still
    // creates the list, so that a later write finds one.
    prepare_for_writing();
    convert_symbols(message, [&](uint32_t value) { return internal_to_external(SYM(value)); });
}

void SYMBOL_FILE::message_external_to_internal(MESSAGE* message) const {
    convert_symbols(message, [&](uint32_t external_id) { return external_to_internal(external_id).get_value(); });
}

bool SYMBOL_FILE::read(std::istream& in, int format) {
    return util_read_records(in, [&](RECORD_INPUT* input) { return read_pb(input, format); });
}

bool SYMBOL_FILE::read_pb(RECORD_INPUT* input, int format) {
    TRN_CHECK_TEXT(m_external_to_internal.empty(), "m_external_to_internal.size() == 0");
    TRN_CHECK_NULL(m_external);
    TRN_CHECK_NOT_NULL(m_internal);
    // Set before anything is read, so a failed read also leaves the list in place, and a second
    // attempt on this object is refused above.
    m_external = SYMBOL_TABLES::create_scratch_table();

    PB::EXTERNAL_SYMBOLS header;
    if (!util_read_message(input, &header, format)) return false;
    // The names are gathered first, so that each table makes room for all of them at once.
    PB::SYMBOL_TABLE names;
    PB::EXTERNAL_SYMBOL record;
    const uint32_t n_names = header.n_external_symbols();
    if (util_is_binary(format)) {
        const auto parse = [&](absl::string_view bytes) {
            if (const std::optional<absl::string_view> name = get_short_name(bytes)) {
                names.add_names()->assign(name->data(), name->size());
                return true;
            }
            record.Clear();
            if (!util_merge_binary(bytes, &record)) return false;
            names.add_names(std::move(*record.mutable_name()));
            return true;
        };
        if (util_read_binary_records(input, n_names, parse) != n_names) return false;
    } else {
        for (uint32_t i = 0; i < n_names; ++i) {
            record.Clear();
            if (!util_read_message(input, &record, format)) return false;
            names.add_names(std::move(*record.mutable_name()));
        }
    }
    std::vector<SYM> external_symbols;
    m_external->add_names(names, external_symbols);
    // The last table to take the names may have their texts.
    SYMBOL_TABLES::take_names(m_internal, names, m_external_to_internal);
    m_internal->init_name_fast();
    return true;
}

bool SYMBOL_FILE::write(std::ostream& out, int format) {
    TRN_CHECK_NOT_NULL(m_external);
    const std::vector<const std::string*>& names = m_external->init_name_fast();
    m_external_to_internal.clear();
    for (const std::string* name : names) m_external_to_internal.push_back(m_internal_const->lookup(*name));

    return util_write_records(out, [&](RECORD_OUTPUT* output) {
        PB::EXTERNAL_SYMBOLS header;
        header.set_n_external_symbols(static_cast<uint32_t>(names.size()));
        PB::EXTERNAL_SYMBOL record;
        const auto write_name = [&](const std::string* name) {
            record.set_name(*name);
            return util_write_message(record, output, format);
        };
        // The count goes first, because the reader takes from it how many names follow. Names go
        // out in the order of their ids, and writing stops at the first failure; an empty list is
        // just a header with 0.
        return util_write_message(header, output, format) && std::all_of(names.begin(), names.end(), write_name);
    });
}

std::ostream& operator<<(std::ostream& out, const SYMBOL_FILE& file) {
    const LINE_BLOCK block(out, "SYMBOL_FILE ");
    // Without a table the id is -1, which prints as 4294967295.
    out << "m_internal_id = " << static_cast<uint32_t>(file.m_internal_id) << "\nm_external_to_internal = {";
    for (size_t id = 0; id < file.m_external_to_internal.size(); ++id) {
        out << '[' << id << "] = " << file.m_external_to_internal[id] << ' ';
    }
    out << "}\n";
    print_table_line(out, "m_external", file.m_external.get());
    print_table_line(out, "m_internal", file.m_internal);
    print_table_line(out, "m_internal_const", file.m_internal_const);
    return out;
}

}  // namespace UTIL
