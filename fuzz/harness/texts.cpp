/*
 * Pairs each kind of text with a good sample and a function that puts any text of that kind
 * through the library. The readers run inside attempt_alone and create their library objects
 * there, so that these are gone when the symbol tables are freed. The small device and its
 * database are made on first use and then shared. Some samples are literals, while the graph and
 * the annotations are converted from the device's binary files, so they follow any change to it.
 */
#include "harness/texts.h"

#include <iostream>
#include <sstream>

#include <trnvek/h2v_annotation_gen.h>
#include <trnvek/h2v_mux_translator.h>

#include "h2v/h2v_api_impl.h"
#include "harness/build.h"
#include "harness/small_device.h"

namespace HARNESS {
namespace {

// The names are those of modules in the small device, and "clock" is no template there either.
// Rename them in both places.
constexpr const char* MUX_DOCUMENT = R"(
mux_descriptions {
  is_template: true name: "stage"
  mux_params { name: "CLASS" value: "LEIM_FIRST_STAGE" } mux_params { name: "LENGTH" value: "0" }
  mux_params { name: "DIR" value: "" } mux_params { name: "IS_FIRST_STAGE" value: "1" }
  mux_paths { in: "a" out: "o" } mux_paths { in: "b" out: "o" is_hipi_path: false }
}
mux_descriptions {
  is_template: true name: "wire" hipi_mux_type: UNKNOWN
  mux_params { name: "CLASS" value: "LEIM" } mux_params { name: "LENGTH" value: "2" }
  mux_params { name: "DIR" value: "U" } mux_params { name: "IS_FIRST_STAGE" value: "0" }
  mux_paths { in: "a" out: "o" } mux_paths { in: "b" out: "o" }
  subpaths { name: "m" } settings { path_index: 0 setting { subpath_index: 0 value: "a" } }
}
mux_descriptions { is_template: false name: "clock" mux_paths { in: "a" out: "o" } })";

const DEVICE& small_device() {
    static const DEVICE s_device = SMALL_DEVICE().write();
    return s_device;
}

const std::string& small_database() {
    // The build runs once, on the first call; later calls get the same string.
    static const std::string s_database = [] {
        BUILD_RESULT built;
        build(small_device(), TRANSLATE::WITH, &built);
        return built.database;
    }();
    return s_database;
}

/// The RTL graph of the small device, with annotations that are still blank.
struct RTL {
    RTL() {
        std::istringstream in(small_device().rtl_graph);
        api.read_graph(graph.get(), in, TARNELO_API::FORMAT_PB);
        annotations.reset(api.create_annotations(graph.get()));
    }

    // The order of the members matters: graph is created through api, and annotations refer to
    // graph. Destruction runs backwards, so annotations go first and api last.
    H2V_TARNELO api;
    std::unique_ptr<H2V_IGRAPH> graph{api.create_graph(nullptr)};
    std::unique_ptr<H2V_IANNSS> annotations;
};

// The reader is a template argument, not a parameter, so that each instantiation is a plain
// function that fits TEXT_INPUT::read. READ returns nothing: a refusal shows as an exception, or
// as false from the write that follows.
template <void (H2V_ANNOTATION_GEN::*READ)(std::istream&)>
OUTCOME annotate(const std::string& text) {
    return attempt_alone([&] {
        RTL rtl;
        rtl.annotations->add_type(PB::ANNS::ZORD);
        H2V_ANNOTATION_GEN generator{rtl.graph.get(), rtl.annotations.get()};
        std::istringstream in(text);
        (generator.*READ)(in);
        return rtl.api.write_annotations(rtl.annotations.get(), std::cout, TARNELO_API::FORMAT_PB);
    });
}

OUTCOME merge_muxes(const std::string& text) {
    return attempt_alone([&] {
        const std::unique_ptr<H2V_IMUX_TRANSLATOR> translator(h2v_create_mux_translator());
        std::istringstream in(text);
        if (!translator->read(in, UTIL::ISERIALIZABLE::PB_TXT)) return false;
        // The temporary RTL lives to the end of this statement, so its graph is there during the
        // merge and gone before the write.
        translator->merge_multistage(RTL().graph.get());
        return translator->write(std::cout, UTIL::ISERIALIZABLE::PB_TXT);
    });
}

OUTCOME look_up_gids(const std::string& text) {
    // Fetched outside the attempt, because the first call runs a whole build with an attempt of
    // its own.
    std::istringstream stored(small_database());
    return attempt_alone([&] {
        const std::unique_ptr<VEK::ITRANSLATE> translate(vek_create_translate());
        translate->read(stored, UTIL::ISERIALIZABLE::PB_BIN);
        std::istringstream in(text);
        UTIL::GID64 source;
        UTIL::GID64 destination;
        in >> source >> std::ws >> destination;
        // Printing puts the parsed GIDs through their output operators too; attempt silences the
        // output.
        std::cout << source << destination;
        // The splitter is a temporary, destroyed at the end of this statement and so before
        // translate, which created it.
        return std::unique_ptr<VEK::ITRANSLATE::IGID_SPLITTER>(translate->create_gid_splitter())
            ->split(source, destination);
    });
}

OUTCOME copy_graph(const std::string& text) {
    return attempt_alone([&] {
        H2V_TARNELO api;
        const std::unique_ptr<H2V_IGRAPH> graph(api.create_graph(nullptr));
        std::istringstream in(text);
        return api.read_graph(graph.get(), in, TARNELO_API::FORMAT_PB_TXT) &&
               api.write_graph(graph.get(), std::cout, TARNELO_API::FORMAT_PB);
    });
}

// Unlike a graph, annotations can't be read alone: they are created for a graph, so the RTL graph
// is loaded first.
OUTCOME copy_annotations(const std::string& text) {
    return attempt_alone([&] {
        RTL rtl;
        std::istringstream in(text);
        return rtl.api.read_annotations(rtl.annotations.get(), in, TARNELO_API::FORMAT_PB_TXT) &&
               rtl.api.write_annotations(rtl.annotations.get(), std::cout, TARNELO_API::FORMAT_PB);
    });
}

std::vector<TEXT_INPUT> make_text_inputs() {
    // The streams outlive the action, since their text is taken after the library objects are
    // gone.
    std::ostringstream graph;
    std::ostringstream annotations;
    attempt_alone([&] {
        RTL rtl;
        std::istringstream in(small_device().rtl_annotations);
        return rtl.api.read_annotations(rtl.annotations.get(), in, TARNELO_API::FORMAT_PB) &&
               rtl.api.write_graph(rtl.graph.get(), graph, TARNELO_API::FORMAT_PB_TXT) &&
               rtl.api.write_annotations(rtl.annotations.get(), annotations, TARNELO_API::FORMAT_PB_TXT);
    });

    using GEN = H2V_ANNOTATION_GEN;
    // The order counts: the seed writer puts an entry's index in front of its sample, so "gids"
    // has 6. Add new kinds at the end, or the old seeds change their meaning. The samples name
    // modules and ports of the small device, and V2 is the type and length of its "wire" mux.
    return {{"mux_document", MUX_DOCUMENT, annotate<&GEN::read_mux_descriptions>},
            {"multistage_muxes", MUX_DOCUMENT, merge_muxes},
            {"ip_mapping", "# names\nchip chip -\nlogic logic default\n", annotate<&GEN::read_ip_mapping>},
            {"top_blocks", "# blocks\nbox 1\nlogic 0\n", annotate<&GEN::read_top_blocks>},
            {"flyover", "logic cin cout\n", annotate<&GEN::read_spare_row_flyover>},
            {"insert_node", "+ box seam sb\nbox clk vseam\n- clock o\n", annotate<&GEN::read_insert_node>},
            {"gids", "LOGIC_RE:X0Y2Z0I4 V2:X0Y2Z0I0", look_up_gids},
            {"graph", graph.str(), copy_graph},
            {"annotations", annotations.str(), copy_annotations}};
}

}  // namespace

const std::vector<TEXT_INPUT>& text_inputs() {
    static const std::vector<TEXT_INPUT> s_inputs = make_text_inputs();
    return s_inputs;
}

}  // namespace HARNESS
