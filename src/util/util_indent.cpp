#include "util/util_indent.h"

#include <iostream>

namespace UTIL {
namespace {

// Swapping a stream's buffer clears its error state, which would hide a failed print.
void replace_buffer(std::ostream& out, std::streambuf* buffer) {
    const std::ios::iostate state = out.rdstate();
    out.rdbuf(buffer);
    out.setstate(state & ~out.exceptions());
}

class INDENT_API final : public IINDENT {
public:
    explicit INDENT_API(std::ostream& out) : m_indent(out) {}

    void set_print_mode(int mode) override { m_indent.set_print_mode(mode); }
    int get_print_mode() const override { return m_indent.get_print_mode(); }

private:
    INDENT m_indent;
};

template <class INTERFACE, class STREAM>
class TRANSPORT final : public INTERFACE {
public:
    explicit TRANSPORT(STREAM& stream) : m_stream(stream) {}

    void set_format(uint32_t format) override { m_format = format; }
    uint32_t get_format() const override { return m_format; }
    STREAM& get_stream() const { return m_stream; }

private:
    uint32_t m_format = ISERIALIZABLE::PB_TXT;
    STREAM& m_stream;
};

using TRANSPORT_IN = TRANSPORT<ITRANSPORT_IN, std::istream>;
using TRANSPORT_OUT = TRANSPORT<ITRANSPORT_OUT, std::ostream>;

}  // namespace

INDENT::INDENT(std::streambuf* target, int width) : m_target(target), m_unit(width, ' ') {}

INDENT::INDENT(std::ostream& out, int width) : INDENT(out.rdbuf(), width) {
    if (m_target == nullptr || util_has_indent(out)) return;
    m_installed_on = &out;
    replace_buffer(out, this);
}

INDENT::~INDENT() {
    if (m_installed_on != nullptr) replace_buffer(*m_installed_on, m_target);
}

INDENT::int_type INDENT::overflow(int_type character) {
    if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
    if (m_at_line_start && character != '\n') {
        const auto width = static_cast<std::streamsize>(m_unit.size());
        for (int level = 0; level < m_level; ++level) {
            if (m_target->sputn(m_unit.data(), width) != width) return traits_type::eof();
        }
    }
    m_at_line_start = character == '\n';
    return m_target->sputc(traits_type::to_char_type(character));
}

int INDENT::sync() {
    return m_target->pubsync();
}

}  // namespace UTIL

UTIL::IINDENT* util_create_indent(std::ostream& out) {
    return new UTIL::INDENT_API(out);
}

UTIL::ITRANSPORT_IN* util_create_transport_in(std::istream& in) {
    return new UTIL::TRANSPORT_IN(in);
}

UTIL::ITRANSPORT_OUT* util_create_transport_out(std::ostream& out) {
    return new UTIL::TRANSPORT_OUT(out);
}

UTIL::INDENT* util_get_indent(std::ostream& out) {
    return dynamic_cast<UTIL::INDENT*>(out.rdbuf());
}

bool util_has_indent(std::ostream& out) {
    return util_get_indent(out) != nullptr;
}

int util_get_print_mode(std::ostream& out) {
    const UTIL::INDENT* filter = util_get_indent(out);
    return filter != nullptr ? filter->get_print_mode() : UTIL::PRINT_SHORT;
}

bool util_get_print_table_id(std::ostream& out) {
    const UTIL::INDENT* filter = util_get_indent(out);
    return filter != nullptr && filter->get_print_table_id();
}

std::ostream& util_set_print_mode(std::ostream& out, int mode) {
    if (UTIL::INDENT* filter = util_get_indent(out)) filter->set_print_mode(mode);
    return out;
}

std::ostream& util_set_print_table_id(std::ostream& out, bool enabled) {
    if (UTIL::INDENT* filter = util_get_indent(out)) filter->set_print_table_id(enabled);
    return out;
}

std::ostream& util_indent(std::ostream& out) {
    if (UTIL::INDENT* filter = util_get_indent(out)) filter->indent();
    return out;
}

std::ostream& util_unindent(std::ostream& out) {
    if (UTIL::INDENT* filter = util_get_indent(out)) filter->unindent();
    return out;
}

std::ostream& util_print_mode_0(std::ostream& out) {
    return util_set_print_mode(out, UTIL::PRINT_MINIMAL);
}

std::ostream& util_print_mode_1(std::ostream& out) {
    return util_set_print_mode(out, UTIL::PRINT_SHORT);
}

std::ostream& util_print_mode_2(std::ostream& out) {
    return util_set_print_mode(out, UTIL::PRINT_DETAILED);
}

std::ostream& util_print_mode_3(std::ostream& out) {
    return util_set_print_mode(out, UTIL::PRINT_FULL);
}

std::ostream& util_print_table_id(std::ostream& out) {
    return util_set_print_table_id(out, true);
}

UTIL::MESSAGE_LEVELS& util_get_message_levels(std::ostream* out) {
    static UTIL::MESSAGE_LEVELS s_levels;
    if (s_levels.m_out == nullptr) s_levels.m_out = out != nullptr ? out : &std::cout;
    return s_levels;
}
