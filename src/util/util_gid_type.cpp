/*
 * Keeps the numbered list of GID types, stores it as records and converts single types to and from
 * text. A vector gives the type for an index and a hash map gives the index for a type;
 * find_or_add_gid_type extends both together, and reading records goes through it as well. Since
 * GIDs contain these indexes, types are neither removed nor reordered. Parsing a type has no list
 * at hand, so it takes its names from the symbol file most recently given to a list, which must
 * happen first.
 */
#include "util/util_gid_type.h"

#include <algorithm>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>

#include "util/util_error.h"
#include "util/util_indent.h"
#include "util/util_maps.h"
#include "util/util_symbol_file.h"

namespace UTIL {
namespace {

using PB_GID_TYPE = ::PB::GID_TYPE;

// Borrowed, like the list below. The two are set and withdrawn together, so the names go away with
// the list that supplied them.
const SYMBOL_FILE* s_current_symbol_file = nullptr;
/// The list that was given it.
const GID_TYPE_BUILDER* s_current_gid_types = nullptr;

bool is_listable(GCLASS gclass, int length) {
    // The cast turns a negative class into a large number, so that it is refused as well.
    if (gclass != PB_GID_TYPE::GLOBAL) return static_cast<uint32_t>(gclass) < PB_GID_TYPE::INVALID;
    return length >= IGID_TYPE::LENGTH_INVALID && length <= GID_TYPE_BUILDER::MAX_LENGTH;
}

/// One byte each for the class and the length, below the name.
uint64_t make_key(GCLASS gclass, SYM name, int length) {
    if (!is_listable(gclass, length)) throw std::out_of_range("class or length of a GID type");
    // A missing length, -1, becomes 255 and cannot clash with 0 to 63. For a name with value 7 and
    // a GLOBAL length of 4, the key is 7 * 65536 + class * 256 + 4.
    const uint8_t length_byte = gclass == PB_GID_TYPE::GLOBAL ? static_cast<uint8_t>(length) : 0;
    return uint64_t{name.get_value()} << 16 | static_cast<uint64_t>(gclass) << 8 | length_byte;
}

// Shared by output and parsing, so that both use the same endings.
absl::string_view get_suffix(GCLASS gclass) {
    switch (gclass) {
        case PB_GID_TYPE::GLOBAL: return "";
        case PB_GID_TYPE::INPUT: return "_INPUT";
        case PB_GID_TYPE::OUTPUT: return "_OUTPUT";
        case PB_GID_TYPE::RE: return "_RE";
        default: TRN_FAIL("Should not reach here");
    }
}

std::string read_token(std::istream& in, char delimiter) {
    const std::locale locale = in.getloc();
    std::string token;
    in >> std::ws;
    while (in.good() && in.peek() != std::istream::traits_type::eof()) {
        const auto next = static_cast<char>(in.peek());
        // The delimiter stays in the stream for the caller to check.
        if (next == delimiter || std::isspace(next, locale)) break;
        token += next;
        in.get();
    }
    return token;
}

bool is_wire_with_length(const std::string& token) {
    // Accepts "H4" and "V12" but not "LL" or a lone "H". The underscore test leaves a token such
    // as "H1_INPUT" to the search for a suffix.
    return token.size() >= 2 && (token[0] == 'H' || token[0] == 'V') && absl::ascii_isdigit(token[1]) &&
           !absl::StrContains(token, '_');
}

GID_TYPE parse_type(const std::string& token, const SYMBOL_TABLE& names) {
    if (token.empty()) throw std::out_of_range("empty GID type");
    if (is_wire_with_length(token)) {
        int length = 0;
        // The length is not limited here. "H999" parses, and find_listed_gid_type_index then
        // treats it as a miss.
        std::istringstream(token.substr(1)) >> length;
        return {PB_GID_TYPE::GLOBAL, names.lookup(token.substr(0, 1)), length};
    }
    // The one mux type whose own name ends like a class.
    if (token != "CC_DCM_GMUX_RE") {
        for (const GCLASS gclass : {PB_GID_TYPE::INPUT, PB_GID_TYPE::OUTPUT, PB_GID_TYPE::RE}) {
            const absl::string_view suffix = get_suffix(gclass);
            // "LAB_INPUT" becomes the name "LAB" with the class INPUT. The size test keeps a bare
            // "_INPUT" from giving an empty name; it is looked up whole, as a GLOBAL type.
            if (token.size() > suffix.size() && absl::EndsWith(token, suffix)) {
                return {gclass, names.lookup(token.substr(0, token.size() - suffix.size()))};
            }
        }
    }
    return GID_TYPE(names.lookup(token));
}

}  // namespace

bool GID_TYPE::operator==(const IGID_TYPE& other) const {
    return m_gclass == other.get_gclass() && m_name == other.get_name() && m_length == other.get_length();
}

GID_TYPE_BUILDER::~GID_TYPE_BUILDER() {
    // Another list may have been given a file since, and its registration must survive.
    if (s_current_gid_types != this) return;
    s_current_gid_types = nullptr;
    s_current_symbol_file = nullptr;
}

void GID_TYPE_BUILDER::set_symbol_file(SYMBOL_FILE* symbol_file) {
    m_symbol_file = symbol_file;
    s_current_symbol_file = symbol_file;
    s_current_gid_types = this;
}

void GID_TYPE_BUILDER::add_global_gid_types(const GLOBAL_GID_TYPES& types) {
    for (const auto& [name, length] : types) {
        TRN_CHECK(name.is_known());
        find_or_add_gid_type(PB_GID_TYPE::GLOBAL, name, length);
    }
}

int GID_TYPE_BUILDER::find_or_add_gid_type(GCLASS gclass, SYM name, int length) {
    // The key drops the length of these classes, so two different lengths would end up sharing one
    // entry.
    TRN_CHECK_TEXT(gclass == PB_GID_TYPE::GLOBAL || length == IGID_TYPE::LENGTH_INVALID,
                   "l == IGID_TYPE::LENGTH_INVALID");
    // The size before the insertion is the position that the new type is about to take: with two
    // types listed, the third gets index 2. A type that is already listed keeps its index and the
    // vector does not grow.
    const auto [entry, is_new] = m_indexes.try_emplace(make_key(gclass, name, length), get_n_gid_types());
    if (is_new) m_gid_types.emplace_back(gclass, name, length);
    return entry->second;
}

int GID_TYPE_BUILDER::find_gid_type_index(GCLASS gclass, SYM name, int length) const {
    return find_or(m_indexes, make_key(gclass, name, length), INDEX_INVALID);
}

int GID_TYPE_BUILDER::find_listed_gid_type_index(GCLASS gclass, SYM name, int length) const {
    // For fields that come from text or from a cleared converter, where make_key would throw.
    return is_listable(gclass, length) ? find_gid_type_index(gclass, name, length) : INDEX_INVALID;
}

const GID_TYPE& GID_TYPE_BUILDER::find_gid_type(GCLASS gclass, SYM name, int length) const {
    // A miss passes on -1, which the vector's at() sees as a huge position and answers with
    // std::out_of_range.
    return get_gid_type(find_gid_type_index(gclass, name, length));
}

bool GID_TYPE_BUILDER::read(std::istream& in, int format) {
    return util_read_records(in, [&](RECORD_INPUT* input) { return read_pb(input, format); });
}

bool GID_TYPE_BUILDER::read_pb(RECORD_INPUT* input, int format) {
    ::PB::GID_TYPES header;
    if (!util_read_message(input, &header, format)) return false;
    for (uint32_t i = 0; i < header.num_gid_type(); ++i) {
        PB_GID_TYPE record;
        // Bad records are turned away here and on the next line, because find_or_add_gid_type
        // would throw or end in an internal error instead of giving false.
        if (!util_read_message(input, &record, format) || !is_listable(record.gclass(), record.length())) return false;
        if (record.gclass() != PB_GID_TYPE::GLOBAL && record.length() != IGID_TYPE::LENGTH_INVALID) return false;
        TRN_CHECK_NOT_NULL(m_symbol_file);
        // Rewrites the name in the record from the file's numbering to the internal one, so it
        // must come before the SYM is made.
        m_symbol_file->message_external_to_internal(&record);
        // A type listed twice would shift the index of every type after it, and so the meaning of their GIDs.
        const int n_types = get_n_gid_types();
        if (find_or_add_gid_type(record.gclass(), SYM(record.name()), record.length()) != n_types) return false;
    }
    return true;
}

bool GID_TYPE_BUILDER::write(std::ostream& out, int format) {
    return util_write_records(out, [&](RECORD_OUTPUT* output) { return write_pb(output, format); });
}

bool GID_TYPE_BUILDER::write_pb(RECORD_OUTPUT* output, int format) const {
    TRN_CHECK_NOT_NULL(m_symbol_file);
    ::PB::GID_TYPES header;
    header.set_num_gid_type(get_n_gid_types());
    const auto write_type = [&](const GID_TYPE& type) {
        PB_GID_TYPE record;
        record.set_gclass(type.get_gclass());
        // The reverse of the translation in read_pb; the list itself holds internal names only.
        record.mutable_name()->set_value(m_symbol_file->internal_to_external(type.get_name()));
        record.set_length(type.get_length());
        return util_write_message(record, output, format);
    };
    // The header goes first because read_pb takes the number of records from it. Types follow in
    // index order, and the first failed write ends the loop.
    return util_write_message(header, output, format) &&
           std::all_of(m_gid_types.begin(), m_gid_types.end(), write_type);
}

GID_TYPE read_gid_type(std::istream& in, char delimiter) {
    TRN_CHECK_NOT_NULL(s_current_symbol_file);
    const SYMBOL_TABLE* names = s_current_symbol_file->get_internal_const();
    TRN_CHECK_NOT_NULL(names);
    return parse_type(read_token(in, delimiter), *names);
}

std::ostream& operator<<(std::ostream& out, const GID_TYPE& type) {
    // First, so that a cleared converter fails on its class and not on its unknown name.
    const absl::string_view suffix = get_suffix(type.get_gclass());
    out << type.get_name().get_name_fast() << suffix;
    // Made into a string first, so that the stream's base or locale cannot alter the digits.
    if (type.get_length() != IGID_TYPE::LENGTH_INVALID) out << std::to_string(type.get_length());
    return out;
}

std::istream& operator>>(std::istream& in, GID_TYPE& type) {
    // Whitespace ends the text in any case, so the blank adds no further stop.
    type = read_gid_type(in, ' ');
    return in;
}

std::ostream& operator<<(std::ostream& out, const GID_TYPE_BUILDER& types) {
    const LINE_BLOCK block(out, "GID_TYPE_BUILDER ");
    out << "m_gid_types = {(" << types.get_n_gid_types() << ")\n" << util_indent;
    for (int i = 0; i < types.get_n_gid_types(); ++i) {
        const GID_TYPE& type = types.get_gid_type(i);
        // The number in brackets is the type index that GIDs contain.
        out << '[' << i << "] = (" << type.get_gclass() << ") " << type << '\n';
    }
    return out << util_unindent << "}\n";
}

std::ostream& operator<<(std::ostream& out, GCLASS gclass) {
    return out << PB_GID_TYPE::GCLASS_Name(gclass);
}

}  // namespace UTIL
