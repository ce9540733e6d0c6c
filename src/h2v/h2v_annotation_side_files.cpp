/*
 * Reads four side files with block names, top-level blocks, spare row flyovers and inserted nodes
 * into the records of the RTL graph. Each reader splits its lines into words, gathers them in
 * sorted maps and only then looks up the modules and ports, leaving out with a warning those that
 * the RTL lacks. Repeated keys are treated differently: the first line wins for block names, the
 * last for top-level blocks, and a contradiction is a failure for flyovers and insertions. Without
 * an RTL graph a reader returns before it touches its stream.
 */
#include <algorithm>
#include <iostream>
#include <map>
#include <set>

#include <absl/functional/function_ref.h>
#include <absl/strings/ascii.h>

#include <trnvek/h2v_annotation_gen.h>

#include "h2v/h2v_names.h"
#include "h2v/h2v_zord.h"
#include "util/util_error.h"

// Each file is collected whole and then applied in name order, so that the order of its lines does not show.

namespace {

constexpr const char* IP_MAPPING_FILE = "zrd_to_wpo_mapping.txt";
constexpr const char* TOP_BLOCKS_FILE = "top_blocks.txt";
constexpr const char* FLYOVER_FILE = "spare_row_flyover.txt";
constexpr const char* INSERT_NODE_FILE = "insert_node.txt";

/// A word for each of some ports of each of some modules.
using PORT_VALUES = std::map<std::string, std::map<std::string, std::string>>;

/// False if the port has another value already.
bool assign(PORT_VALUES& values, const std::string& module, const std::string& port, const std::string& value) {
    // An existing value is kept, and the comparison is with what the map holds afterwards.
    // Assigning "A" twice to a port gives true both times, and "B" after that gives false and
    // leaves "A".
    return values[module].try_emplace(port, value).first->second == value;
}

/// Leaves out the empty lines.
void for_each_line(std::istream& in, const char* file, absl::FunctionRef<void(const std::string&)> take) {
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) take(line);
    }
    // The normal end of the input also sets the fail bit, so only the bad bit counts as an error.
    // A stream that was never opened thus reads like an empty file.
    if (in.bad()) TRN_FAIL("Failed read of %s file", file);
}

// A # anywhere discards the whole line, not just the text after it.
bool is_comment(const std::string& line) {
    return line.find('#') != std::string::npos;
}

const H2V_IMODULE* find_module_or_warn(const H2V_IGRAPH* graph, const std::string& name, const char* file) {
    const H2V_IMODULE* module = h2v_find_module(graph, name);
    if (module == nullptr) {
        std::cout << "Warning: ignoring module " << name << " in " << file << " due to unrecognized module name."
                  << std::endl;
    }
    return module;
}

const H2V_IPORT* find_port_or_warn(const H2V_IMODULE* module, const std::string& name, const char* file) {
    const H2V_IPORT* port = h2v_find_port(module, name);
    if (port == nullptr) {
        std::cout << "Warning: ignoring port " << name << " on module " << module->get_name().str() << " in " << file
                  << " due to unrecognized port name." << std::endl;
    }
    return port;
}

struct NODE_EDITS {
    PORT_VALUES insertions;
    std::map<std::string, std::set<std::string>> merges;

    void insert(const std::string& module, const std::string& port, const std::string& re_name) {
        if (assign(insertions, module, port, re_name)) return;
        TRN_FAIL("mismatching RE assignment in insert_node.txt file for module %s, port %s", module, port);
    }

    void add_line(const std::string& line) {
        // The sign is optional. "+ m p R" and "m p R" both insert R at port p of module m, and "-
        // m p" merges that port. Without a sign the first word is already the module, so the line
        // is split again into three.
        const auto [sign, module, port, re_name] = h2v_first_words<4>(line);
        if (sign != "+" && sign != "-") {
            const auto unsigned_line = h2v_first_words<3>(line);
            insert(unsigned_line[0], unsigned_line[1], unsigned_line[2]);
        } else if (sign == "+" && !re_name.empty()) {
            insert(module, port, re_name);
        } else if (sign == "-" && !port.empty()) {
            // A fourth word after a minus sign is ignored, and a repeated line changes nothing
            // because the ports form a set.
            merges[module].insert(port);
        } else {
            std::cout << "Warning: ignoring line: " << line << " due to illegal format." << std::endl;
        }
    }
};

void insert_routing_element(H2V_ZORD_VIEW& zord, const H2V_IPORT* port, const std::string& re_name) {
    const PB::MUX_DESCRIPTION_MUXTYPE t = node_type_from_name(re_name);
    // An unknown element name is noticed only here, so one that belongs to an unrecognized module
    // or port ends with that warning instead.
    TRN_CHECK(t != PB::MUX_DESCRIPTION::UNKNOWN);
    PB::ZORD_APORT& record = zord.get(port);
    // An element of the same type is accepted and just marked as inserted. The has_ test is needed
    // because an unset field would read as the default type and look like a conflict.
    if (record.has_re_name() && record.re_name() != t) {
        TRN_FAIL("Insterted RE %s conflict with existing RE %s! Module %s, port %s.", re_name,
                 PB::MUX_DESCRIPTION::MUXTYPE_Name(record.re_name()), port->get_parent()->get_name().str(),
                 port->get_name().str());
    }
    record.set_is_inserted_re(true);
    record.set_re_name(t);
}

}  // namespace

void H2V_ANNOTATION_GEN::read_ip_mapping(std::istream& in) {
    if (m_rtl_graph == nullptr) return;
    H2V_ZORD_VIEW& zord = h2v_zord_of(m_rtl_annss, "m_rtl_annss");
    UTIL::SYMBOL_TABLE& symbols = *m_rtl_graph->get_symbol_table();
    std::map<std::string, PB::ZORD_MODULE> logical_names;
    for_each_line(in, IP_MAPPING_FILE, [&](const std::string& line) {
        const auto [module, name, implementation] = h2v_first_words<3>(line);
        // The second test also drops lines that hold nothing but blanks, which for_each_line lets
        // through.
        if (is_comment(line) || module.empty()) return;
        PB::ZORD_MODULE names;
        symbols.add_pb(names.mutable_logical_name(), absl::AsciiStrToUpper(name));
        symbols.add_pb(names.mutable_logical_impl(), absl::AsciiStrToUpper(implementation));
        // The first line for a module is kept. The names of later ones have been added to the
        // symbol table by then but are not used.
        logical_names.try_emplace(module, std::move(names));
    });

    for (const auto& [name, names] : logical_names) {
        if (const H2V_IMODULE* module = h2v_find_module(m_rtl_graph, name)) {
            // Only the two names are set in the merged message, so the level, sizes and other
            // fields of the record stay as they are.
            zord.get(module).MergeFrom(names);
        } else {
            std::cout << "Warning: can't find IP block " << name << " listed in " << IP_MAPPING_FILE
                      << " file in RTL\n";
        }
    }
}

void H2V_ANNOTATION_GEN::read_top_blocks(std::istream& in) {
    if (m_rtl_graph == nullptr) return;
    H2V_ZORD_VIEW& zord = h2v_zord_of(m_rtl_annss, "m_rtl_annss");
    std::map<std::string, bool> routing_flags;
    for_each_line(in, TOP_BLOCKS_FILE, [&](const std::string& line) {
        auto [module, flag] = h2v_first_words<2>(line);
        if (is_comment(line) || module.empty()) return;
        // Words end at blanks, so a name that contains one is written with $ in its place: "a$b"
        // is looked up as "a b".
        std::replace(module.begin(), module.end(), '$', ' ');
        // A later line for the same module overrides an earlier one. Only the number 1 means
        // routing.
        routing_flags[module] = h2v_leading_integer(flag) == 1;
    });

    for (const auto& [name, is_routing] : routing_flags) {
        if (const H2V_IMODULE* module = h2v_find_module(m_rtl_graph, name)) {
            PB::ZORD_MODULE& record = zord.get(module);
            record.set_level(PB::ZORD_MODULE::TOP_LEVEL_IP);
            // Stored even if false, so that it replaces a flag from before. The port flag below is
            // different: it is set for blocks that are not routing, but not cleared for the
            // others.
            record.set_is_routing(is_routing);
            if (!is_routing) record.set_has_port_with_re(true);
        } else {
            std::cout << "Warning: Can't find module " << name << " listed in " << TOP_BLOCKS_FILE << " file in RTL"
                      << std::endl;
        }
    }
}

void H2V_ANNOTATION_GEN::read_spare_row_flyover(std::istream& in) {
    if (m_rtl_graph == nullptr) return;
    H2V_ZORD_VIEW& zord = h2v_zord_of(m_rtl_annss, "m_rtl_annss");
    PORT_VALUES module_flyover_ports;
    for_each_line(in, FLYOVER_FILE, [&](const std::string& line) {
        const auto [module_name, port_in, port_out] = h2v_first_words<3>(line);
        // The input port is the key, so it can lead to one output only, while several inputs may
        // share an output. Repeating a pair does no harm.
        TRN_CHECK_TEXT(assign(module_flyover_ports, module_name, port_in, port_out),
                       "module_flyover_ports[module_name][port_in] == port_out");
    });

    for (const auto& [name, flyovers] : module_flyover_ports) {
        const H2V_IMODULE* module = find_module_or_warn(m_rtl_graph, name, FLYOVER_FILE);
        if (module == nullptr) continue;
        for (const auto& [in_name, out_name] : flyovers) {
            const H2V_IPORT* port_in = find_port_or_warn(module, in_name, FLYOVER_FILE);
            // The output is not looked up after this, so a pair with two unknown ports gives one
            // warning.
            if (port_in == nullptr) continue;
            const H2V_IPORT* port_out = find_port_or_warn(module, out_name, FLYOVER_FILE);
            if (port_out == nullptr) continue;
            // The record of the input holds the output's index within the module, not its name.
            zord.get(port_in).set_spare_row_flyover_out(port_out->get_index());
            std::cout << "setting spare row flyover to " << port_out->get_index() << " on port " << in_name
                      << std::endl;
        }
    }
}

void H2V_ANNOTATION_GEN::read_insert_node(std::istream& in) {
    if (m_rtl_graph == nullptr) return;
    H2V_ZORD_VIEW& zord = h2v_zord_of(m_rtl_annss, "m_rtl_annss");
    NODE_EDITS edits;
    for_each_line(in, INSERT_NODE_FILE, [&](const std::string& line) { edits.add_line(line); });

    for (const auto& [name, insertions] : edits.insertions) {
        const H2V_IMODULE* module = find_module_or_warn(m_rtl_graph, name, INSERT_NODE_FILE);
        if (module == nullptr) continue;
        // Set as soon as the module is found, even if none of its ports turns out to exist.
        zord.get(module).set_has_port_with_re(true);
        for (const auto& [port_name, re_name] : insertions) {
            const H2V_IPORT* port = find_port_or_warn(module, port_name, INSERT_NODE_FILE);
            if (port != nullptr) insert_routing_element(zord, port, re_name);
        }
    }
    // Merging uses a field of its own, so a port that is listed for both gets its element and the
    // merge type. Unlike an insertion, it does not set the module's has_port_with_re flag.
    for (const auto& [name, port_names] : edits.merges) {
        const H2V_IMODULE* module = find_module_or_warn(m_rtl_graph, name, INSERT_NODE_FILE);
        if (module == nullptr) continue;
        for (const std::string& port_name : port_names) {
            const H2V_IPORT* port = find_port_or_warn(module, port_name, INSERT_NODE_FILE);
            if (port != nullptr) zord.get(port).set_merge_type(PB::ZORD_APORT::MERGE);
        }
    }
}
