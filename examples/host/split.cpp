/*
 * Writes the GID text of a routing-graph node and traces an edge between two such texts back to
 * its mux. The splitter is the state that the methods of EDGE_SPLITTER share: a successful split
 * leaves its result there, and both the rest of the line and print_settings read it, so they must
 * run before the next split.
 */
#include "split.h"

#include <iostream>
#include <sstream>
#include <stdexcept>

namespace {

/// While it lives, the reports with which the library explains a failed query stay off standard output.
class SILENCE {
public:
    SILENCE() : m_output(std::cout.rdbuf(m_reports.rdbuf())) {}
    SILENCE(const SILENCE&) = delete;
    SILENCE& operator=(const SILENCE&) = delete;
    ~SILENCE() { std::cout.rdbuf(m_output); }

private:
    // Must stay declared before m_output, whose initializer already takes the buffer of this
    // stream.
    std::ostringstream m_reports;
    std::streambuf* m_output;
};

}  // namespace

std::string gid_text(const VEK::ROUTING_GRAPH::NODE& node) {
    using TYPE = PB::MUX_DESCRIPTION;
    std::ostringstream text;
    if (node.get_category() == VEK::ROUTING_GRAPH::NODE::CORE_RE) {
        text << TYPE::MUXTYPE_Name(node.get_type());
        // Only these two types carry their length in the name, so an H of length 4 becomes H4.
        if (node.get_type() == TYPE::H || node.get_type() == TYPE::V) text << node.get_length();
    } else {
        text << node.get_block_name().str() << "_RE";
    }
    const VEK::LOCATION cell = node.get_location();
    text << ":X" << cell.x << 'Y' << cell.y << 'Z' << cell.index << 'I' << node.get_re_index();
    return text.str();
}

EDGE_SPLITTER::EDGE_SPLITTER(const VEK::ITRANSLATE& translate) : m_splitter(translate.create_gid_splitter()) {}

std::string EDGE_SPLITTER::split(const std::string& source, const std::string& destination) {
    const SILENCE silence;
    const UTIL::GID64 from = parse_gid(source);
    const UTIL::GID64 to = parse_gid(destination);
    // The getters below describe the last split, so nothing may be read from the splitter when it
    // finds no mux.
    if (!m_splitter->split(from, to)) return source + ' ' + destination + " none";

    std::ostringstream line;
    line << source << ' ' << destination << ' ' << m_splitter->get_uid() << ' '
         << *m_splitter->get_tlattribute()->get_path() << ' ' << m_splitter->get_mux_description().get_pb()->name()
         << ' ' << m_splitter->get_path_index() << ' ' << m_splitter->get_input_port().get_name();
    if (m_splitter->get_tlattribute()->get_n_path_settings() != 0) print_settings(line);
    return line.str();
}

UTIL::GID64 EDGE_SPLITTER::parse_gid(const std::string& text) {
    std::istringstream in(text);
    UTIL::GID64 gid;
    // Blanks after the GID are accepted, but any other trailing text makes the whole string
    // invalid.
    if (in >> gid && (in >> std::ws).eof()) return gid;
    throw std::invalid_argument(text + " is no GID of this database");
}

void EDGE_SPLITTER::print_settings(std::ostream& out) const {
    const UTIL::ISUBATTRIBUTE_SETTINGS& settings = m_splitter->get_path_settings();
    for (int i = 0; i < settings.get_n_subattribute_settings(); ++i) {
        const UTIL::ISUBATTRIBUTE_SETTING& setting = settings.get_subattribute_setting(i);
        const int inner_mux = static_cast<int>(setting.get_subattribute_index());
        out << ' ';
        // Empty before the first name only: the names a and b with setting 1 give " a/b=1".
        const char* separator = "";
        for (const UTIL::SYM name : m_splitter->get_subattributes()->get_subattribute(inner_mux).get_subpath()) {
            out << separator << name;
            separator = "/";
        }
        out << '=' << setting.get_setting();
    }
}
