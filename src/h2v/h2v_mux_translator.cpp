/*
 * Builds mux descriptions from a module's name, class and ports, and reads, merges and writes them
 * as protobuf text. Templates get four parameters and clock muxes none; both then take their paths
 * from a table of known muxes or, failing that, from rules that sort ports into inputs and
 * outputs. All operations share one document, which must be empty before a read and non-empty
 * before a write. Merging appends to the same document, so it belongs after the descriptions are
 * in and before they are written.
 */
#include <algorithm>
#include <iostream>

#include <google/protobuf/text_format.h>

#include <trnvek/h2v_mux_translator.h>

#include "h2v/h2v_mux_description.h"
#include "h2v/h2v_mux_merger.h"
#include "h2v/h2v_names.h"
#include "util/util_error.h"
#include "util/util_protobuf.h"

namespace {

using google::protobuf::TextFormat;

/// A wire of this length marks its mux as a first stage.
constexpr std::string_view FIRST_STAGE_LENGTH = "1000";

// Output 1 is fed by inputs 1, 5, 9 and so on up to 29: eight inputs for each output, 32 paths in
// all.
void add_leim_first_stage_paths(PB::MUX_DESCRIPTION& mux) {
    constexpr int N_OUTPUTS = 4;
    constexpr int N_INPUTS = 32;
    for (int out = 0; out < N_OUTPUTS; ++out) {
        for (int in = out; in < N_INPUTS; in += N_OUTPUTS) {
            h2v_add_mux_path(mux, h2v_bit_name("muxin", in), h2v_bit_name("muxout", out));
        }
    }
}

void add_hipi_paths(PB::MUX_DESCRIPTION& mux) {
    h2v_add_mux_path(mux, "din", "dout");
    h2v_add_mux_path(mux, "clk", "dout", /*is_hipi_path=*/true);
}

void add_frozen_buffer_paths(PB::MUX_DESCRIPTION& mux) {
    h2v_add_mux_path(mux, "coreout", "coreout_buff");
}

void add_alien_buffer_paths(PB::MUX_DESCRIPTION& mux) {
    h2v_add_mux_path(mux, "core_per_in", "muxbuff_out");
    h2v_add_mux_path(mux, "h_wires_in", "muxbuff_out");
}

void add_redundancy_paths(PB::MUX_DESCRIPTION& mux) {
    constexpr int N_BITS = 8;
    for (int bit = 0; bit < N_BITS; ++bit) {
        h2v_add_mux_path(mux, h2v_bit_name("muxin", bit), h2v_bit_name("muxout", bit));
    }
}

// Either end can drive the other, so there is one path in each direction.
void add_bidirectional_clock_paths(PB::MUX_DESCRIPTION& mux) {
    h2v_add_mux_path(mux, "clk0", "clk1");
    h2v_add_mux_path(mux, "clk1", "clk0");
}

/// A mux that has the same paths whatever its ports are.
struct KNOWN_MUX {
    enum KEY { BY_CLASS, BY_NAME };

    KEY key;
    H2V_NAME_TEST test;
    void (*add_paths)(PB::MUX_DESCRIPTION&);
};

// Classes are compared with their quotes still on, so translate passes mux_class as it came. The
// first fitting entry wins, and the class entries stand ahead of the name entries.
constexpr KNOWN_MUX KNOWN_TEMPLATES[] = {
    {KNOWN_MUX::BY_CLASS, named("\"LEIM_FIRST_STAGE\""), add_leim_first_stage_paths},
    {KNOWN_MUX::BY_CLASS, named("\"HIPI\""), add_hipi_paths},
    {KNOWN_MUX::BY_CLASS, named("\"HIPI_LATCH\""), add_hipi_paths},
    {KNOWN_MUX::BY_NAME, containing("rt_mux_hio_2to1_frzbuf"), add_frozen_buffer_paths},
    {KNOWN_MUX::BY_NAME, named("rt_mux_buffer_alien"), add_alien_buffer_paths},
    {KNOWN_MUX::BY_NAME, named("cc_redmux"), add_redundancy_paths},
};

constexpr KNOWN_MUX KNOWN_CLOCK_MUXES[] = {
    {KNOWN_MUX::BY_NAME, named("an_cc_clkdrv_bi"), add_bidirectional_clock_paths},
};

/// What a port of any other mux is.
struct PORT_RULE {
    enum ROLE { IS_OUTPUT, IS_INPUT, IS_NEITHER };

    H2V_NAME_TEST test;
    ROLE role;
};

constexpr PORT_RULE TEMPLATE_PORTS[] = {
    {named("drvout"), PORT_RULE::IS_OUTPUT},       {named("muxout"), PORT_RULE::IS_OUTPUT},
    {named("mux_out"), PORT_RULE::IS_OUTPUT},      {named("clkout"), PORT_RULE::IS_OUTPUT},
    {named("leim_rpi_out"), PORT_RULE::IS_OUTPUT}, {named("data_output"), PORT_RULE::IS_OUTPUT},
    {named("clk_pulse"), PORT_RULE::IS_OUTPUT},    {containing("dim_out"), PORT_RULE::IS_OUTPUT},

    {named("leim_rpi_in"), PORT_RULE::IS_INPUT},   {named("data_input"), PORT_RULE::IS_INPUT},
    {named("drvin"), PORT_RULE::IS_INPUT},         {named("in0"), PORT_RULE::IS_INPUT},
    {named("in1"), PORT_RULE::IS_INPUT},           {containing("muxin"), PORT_RULE::IS_INPUT},
    {containing("long_in"), PORT_RULE::IS_INPUT},  {containing("clkin"), PORT_RULE::IS_INPUT},
    {containing("dim_in"), PORT_RULE::IS_INPUT},   {containing("leimclk"), PORT_RULE::IS_INPUT},
    {containing("rowclk"), PORT_RULE::IS_INPUT},   {containing("inp"), PORT_RULE::IS_INPUT},
};

// The order matters: clkout and clk_bidir also contain clk, so they must be matched as outputs
// first, and a name such as clk_sel must meet the sel rule before the clk rule.
constexpr PORT_RULE CLOCK_MUX_PORTS[] = {
    {named("clkout"), PORT_RULE::IS_OUTPUT},     {named("clk_bidir"), PORT_RULE::IS_OUTPUT},
    {named("ckmx81_out"), PORT_RULE::IS_OUTPUT}, {containing("sel"), PORT_RULE::IS_NEITHER},
    {containing("clk"), PORT_RULE::IS_INPUT},
};

/// Adds the paths of the first entry that fits; false if none does.
bool add_known_paths(absl::Span<const KNOWN_MUX> table, const std::string& mux_class, PB::MUX_DESCRIPTION& mux) {
    for (const KNOWN_MUX& known : table) {
        if (!known.test.passes(known.key == KNOWN_MUX::BY_CLASS ? mux_class : mux.name())) continue;
        known.add_paths(mux);
        return true;
    }
    return false;
}

/// The first rule that fits decides.
PORT_RULE::ROLE role_of(absl::Span<const PORT_RULE> rules, const std::string& port) {
    for (const PORT_RULE& rule : rules) {
        if (rule.test.passes(port)) return rule.role;
    }
    return PORT_RULE::IS_NEITHER;
}

/// Leads every input to the last output; false if either kind is missing.
bool add_paths_by_ports(absl::Span<const PORT_RULE> rules, const std::vector<std::string>& ports,
                        PB::MUX_DESCRIPTION& mux) {
    // Searches from the back, so with several outputs only the last one gets paths: the ports in0,
    // in1, drvout, muxout give in0 to muxout and in1 to muxout.
    const auto output = std::find_if(ports.rbegin(), ports.rend(), [&](const std::string& port) {
        return role_of(rules, port) == PORT_RULE::IS_OUTPUT;
    });
    if (output == ports.rend()) return false;
    for (const std::string& port : ports) {
        if (role_of(rules, port) == PORT_RULE::IS_INPUT) h2v_add_mux_path(mux, port, *output);
    }
    // Tells whether an input was found, provided that the mux had no paths before the call.
    return mux.mux_paths_size() != 0;
}

/// Removes one pair of quotes, wherever they stand.
std::string unquoted(std::string text) {
    // A text with fewer quotes loses those it has; a third quote would stay.
    for (int n_removed = 0; n_removed < 2; ++n_removed) {
        if (const size_t quote = text.find('"'); quote != std::string::npos) text.erase(quote, 1);
    }
    return text;
}

class H2V_MUX_TRANSLATOR final : public H2V_IMUX_TRANSLATOR {
public:
    bool read(std::istream& in, int format) override {
        TRN_CHECK(format == UTIL::ISERIALIZABLE::PB_TXT);
        TRN_CHECK(m_pb.mux_descriptions_size() == 0);
        const bool parsed = util_read_records(in, [&](auto* text) { return TextFormat::Parse(text, &m_pb); });
        // To the parser, a stream that breaks between two descriptions has just ended.
        if (parsed && in.eof() && !in.bad()) return true;
        // Drops whatever was parsed before the failure, which also leaves the document empty for
        // another read.
        m_pb.Clear();
        return false;
    }

    bool write(std::ostream& out, int format) override {
        TRN_CHECK(format == UTIL::ISERIALIZABLE::PB_TXT);
        TRN_CHECK(m_pb.mux_descriptions_size() > 0);
        return util_write_records(out, [&](auto* text) { return TextFormat::Print(m_pb, text); });
    }

    PB::MUX_DESCRIPTIONS& get_pb() override { return m_pb; }

    void translate(std::string name, bool is_template, std::string mux_class, std::string length, std::string dir,
                   bool is_first_stage, const std::vector<std::string>& ports) override {
        PB::MUX_DESCRIPTION& mux = *m_pb.add_mux_descriptions();
        mux.set_is_template(is_template);
        mux.set_name(name);
        // A clock mux that neither the table nor the port rules can place is a failure, whereas a
        // template in that case only causes a warning and stays in the document without paths.
        if (!is_template) {
            if (add_known_paths(KNOWN_CLOCK_MUXES, mux_class, mux)) return;
            if (add_paths_by_ports(CLOCK_MUX_PORTS, ports, mux)) return;
            TRN_FAIL("Not all input and output of module %s is recongnized!", name);
        }

        // With length 1000 the stage parameter becomes 1 even if is_first_stage is false. Quotes
        // are taken off class and direction because the lookups that read them back compare bare
        // names.
        h2v_add_mux_params(mux, unquoted(mux_class), length, unquoted(dir),
                           is_first_stage || length == FIRST_STAGE_LENGTH);
        if (add_known_paths(KNOWN_TEMPLATES, mux_class, mux)) return;
        if (add_paths_by_ports(TEMPLATE_PORTS, ports, mux)) return;
        std::cout << "Warning: Unrecognized ports found on mux: " << name << ", class: " << mux_class << " ports: ";
        for (const std::string& port : ports) std::cout << port << "    ";
        std::cout << std::endl;
    }

    void merge_multistage(H2V_IGRAPH* graph) override {
        TRN_CHECK_TEXT(graph != nullptr, "merge_multistage needs a graph: it was given null");
        // The descriptions already in m_pb are what the merger applies to the graph; those of the
        // wrappers found are appended behind them.
        h2v_merge_multistage_muxes(graph, m_pb);
    }

private:
    PB::MUX_DESCRIPTIONS m_pb;
};

}  // namespace

// Nothing here keeps the pointer, so deleting the translator falls to the caller.
H2V_IMUX_TRANSLATOR* h2v_create_mux_translator() {
    return new H2V_MUX_TRANSLATOR;
}
