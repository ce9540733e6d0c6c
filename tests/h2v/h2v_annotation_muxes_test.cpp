/*
 * Feeds mux descriptions in protobuf text form to read_mux_descriptions and checks what they leave
 * on the modules, ports and instances of an RTL netlist. A description marked as a template puts
 * paths, subpaths, settings and mux parameters on the module record, while one that is not a
 * template describes each instance of the module separately. The apply helper parses a document
 * and returns the reports, and the tests then look at the records. The generator gets no BLC side,
 * since these steps need only the RTL graph and its set.
 */
#include <absl/strings/str_cat.h>

#include <trnvek/h2v_annotation_gen.h>

#include "support/expectations.h"
#include "support/mux_document.h"
#include "support/netlist.h"

namespace TESTING {
namespace {

class AnnotationMuxes : public ::testing::Test {
protected:
    // One mux instance sits directly in the top module and another inside box, so a test can tell
    // whether nested instances are reached. The order of the mux ports gives their indexes in
    // paths: sel is 0, in is 1 and out is 2.
    static NETLIST bare_netlist() {
        CIRCUIT circuit;
        circuit.top().add("a_dolsgn_sb_dolsgn_0", "mux").add("b", "box");
        circuit.module("box").add("c_dolsgn_dft", "mux");
        circuit.module("mux").input("sel").input("in").output("out");
        return NETLIST(circuit);
    }

    /// Gives the reports.
    std::string apply(const std::string& document) {
        std::istringstream in(document);
        return output_of([&] { m_generator.read_mux_descriptions(in); });
    }

    std::string mux_record() { return m_rtl.zord().get(m_rtl.module("mux")).ShortDebugString(); }

    NETLIST m_rtl = bare_netlist();
    H2V_ANNOTATION_GEN m_generator{m_rtl.graph(), m_rtl.annotations()};
};

TEST_F(AnnotationMuxes, TurnsATemplateIntoAMuxWithThePathsThatHaveBothPorts) {
    EXPECT_EQ(apply(R"(
        mux_descriptions { is_template: true name: "box" }
        mux_descriptions { is_template: false name: "gone" }
        mux_descriptions { is_template: true name: "mux" hipi_mux_type: HIPI_T_MUX
            mux_params { name: "CLASS" value: "H" } mux_params { name: "LENGTH" value: "4" }
            mux_params { name: "DIR" value: "R" }   mux_params { name: "IS_FIRST_STAGE" value: "0" }
            mux_paths { in: "box" out: "out" }
            mux_paths { in: "in" out: "out" is_hipi_path: true }
            mux_paths { in: "in" out: "nowhere" }
            subpaths { name: "x" name: "y" }
            settings { path_index: 2 } settings { path_index: 0 }
            settings { path_index: 1 setting { subpath_index: 0 value: "in3" } } })"),
              "Info: mux module box does not have any parameters!\n"
              "Warning: mux module gone listed in mux.pb.txt file can't be found in RTL!\n"
              "Warning: can't find input port box on mux module mux. The mux.pb.txt file is probably out of date!\n"
              "Warning: can't find output port nowhere on mux module mux. The mux.pb.txt file is probably out of "
              "date!\n");
    // Only the second path has both ports, so it becomes path 0, and the setting with path_index 1
    // is renumbered to 0 while those for 2 and 0 go with their paths. mux_index 2 is the place of
    // the description in the document, counted from 0.
    EXPECT_EQ(mux_record(),
              "level: PRIM_MUX paths { in: 1 out: 2 is_hipi_path: true } "
              "mux_desc { is_template: true mux_type: H is_first_stage: false length: 4 dir: RIGHT "
              "hipi_mux_type: HIPI_T_MUX } mux_index: 2 subpaths { name: \"x\" name: \"y\" } "
              "settings { path_index: 0 setting { subpath_index: 0 value: \"in3\" } }");
    // A template without parameters is reported and then left out entirely, so not even the level
    // is set.
    EXPECT_FALSE(m_rtl.zord().get(m_rtl.module("box")).has_level());
    // Only ports on a path that was kept become primary, and sel is on none.
    EXPECT_FALSE(m_rtl.zord().get(m_rtl.port("mux:sel")).is_primary_port());
    EXPECT_TRUE(m_rtl.zord().get(m_rtl.port("mux:in")).is_primary_port());
    EXPECT_TRUE(m_rtl.zord().get(m_rtl.port("mux:out")).is_primary_port());
}

TEST_F(AnnotationMuxes, KeepsTheSettingsOfEachDescriptionWithItsOwnPathsAndSubpaths) {
    // Both descriptions need these parameters, because a template without any is skipped before
    // its paths are read.
    const std::string params = R"(mux_params { name: "CLASS" value: "H" } mux_params { name: "LENGTH" value: "4" }
                                  mux_params { name: "DIR" value: "R" } mux_params { name: "IS_FIRST_STAGE" value: "0" })";
    EXPECT_THAT(apply(R"(mux_descriptions { is_template: true name: "mux" )" + params + R"(
            mux_paths { in: "in" out: "out" } mux_paths { in: "sel" out: "out" } subpaths { name: "x" }
            settings { path_index: 1 setting { subpath_index: 0 value: "s" } } }
        mux_descriptions { is_template: true name: "mux" )" +
                      params + R"(
            mux_paths { in: "gone" out: "out" } mux_paths { in: "in" out: "out" } subpaths { name: "y" }
            settings { path_index: 0 setting { subpath_index: 0 value: "g" } }
            settings { path_index: 1 setting { subpath_index: 0 value: "i" } } })"),
                ::testing::StartsWith("Warning: can't find input port gone"));
    const PB::ZORD_MODULE& record = m_rtl.zord().get(m_rtl.module("mux"));
    std::vector<std::string> settings;
    for (const PB::ZORD_MODULE_SETTINGS& selection : record.settings()) {
        // Follows the indexes the way a user of the record must, so the check depends on what a
        // setting refers to and not on how the paths are numbered. In the second description
        // subpath_index 0 means y, although x already holds place 0 in the record.
        const PB::ZORD_MODULE_PATH& path = record.paths(static_cast<int>(selection.path_index()));
        const PB::ZORD_MODULE_SETTING& setting = selection.setting(0);
        settings.push_back(absl::StrCat(path.in(), ">", path.out(), " ",
                                        record.subpaths(static_cast<int>(setting.subpath_index())).name(0), "=",
                                        setting.value()));
    }
    // The ports are sel, in and out.
    EXPECT_THAT(settings, ::testing::ElementsAre("0>2 x=s", "1>2 y=i"));
}

TEST_F(AnnotationMuxes, DescribesEachInstanceOfAClockMuxAnew) {
    // mutable_mux_desc creates an empty description where none exists, so the same helper serves
    // for planting old values and for reading results.
    const auto desc_of = [&](const char* path) { return m_rtl.zord().get(m_rtl.instance(path)).mutable_mux_desc(); };
    // The lengths planted here and on the nested instance must disappear: a description is
    // replaced as a whole, not merged into the old one.
    m_rtl.zord().get(m_rtl.module("mux")).mutable_mux_desc()->set_length(9);
    desc_of("/b/c_dolsgn_dft")->set_length(9);

    EXPECT_EQ(apply(R"(mux_descriptions { is_template: false name: "mux" })"), "");
    EXPECT_EQ(mux_record(), "level: PRIM_MUX mux_desc { is_template: false } mux_index: 0");
    // The two instances share a module but differ in type and stage, which is why these fields are
    // on the instances while the module record holds just is_template.
    EXPECT_EQ(desc_of("/a_dolsgn_sb_dolsgn_0")->ShortDebugString(),
              "is_template: false mux_type: CLOCK_SEGMENT is_first_stage: false");
    EXPECT_EQ(desc_of("/b/c_dolsgn_dft")->ShortDebugString(),
              "is_template: false mux_type: UNKNOWN is_first_stage: true");
}

TEST_F(AnnotationMuxes, RefusesADocumentThatDoesNotParseBeforeApplyingAnyOfIt) {
    // The first description would end in another error.
    EXPECT_INTERNAL_ERROR(apply(R"(mux_descriptions { is_template: true name: "mux" mux_params { name: "" value: "" } }
                                   mux_descriptions { is_templ)"),
                          "Failed read of mux.pb.txt file");
}

}  // namespace
}  // namespace TESTING
