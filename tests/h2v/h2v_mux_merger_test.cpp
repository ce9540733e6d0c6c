/*
 * Checks how separate multiplexer stages are merged into one description of the module around
 * them, the wrapper. A test adds modules to the circuit and describes the single muxes to the
 * translator. Then merge builds the netlist, runs the merger and collects the reports and the new
 * descriptions. From a second stage the merger searches for connected first stages, takes the
 * module that encloses both as the wrapper, and lists a path from each wrapper input to an output
 * with the input selected at each stage. Many tests differ just in where the stages lie and how
 * nets join them.
 */
#include "h2v/h2v_mux_merger.h"

#include <trnvek/h2v_annotation_gen.h>

#include "h2v/h2v_mux_description.h"
#include "support/expectations.h"
#include "support/mux_document.h"
#include "support/netlist.h"

namespace TESTING {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using MODULE = NETLIST_WRITER::MODULE;

/// The top module holds a "tile", which holds two instances of "wrapper", whose ports are a, b, c, d, y and z.
class MuxMerger : public ::testing::Test {
protected:
    // Members are ready before this body runs, so m_tile and m_wrapper can be filled here. The
    // tests keep adding to them until merge is called.
    MuxMerger() {
        m_circuit.top().add("t", "tile");
        m_tile.add("w0", "wrapper").add("w1", "wrapper");
        m_wrapper.input("a").input("b").input("c").input("d").output("y").output("z");
        add_template("first", "RED", true);
    }

    /// A mux module with the ports in0, in1 and muxout.
    void add_template(const std::string& name, const std::string& mux_class, bool is_first_stage = false) {
        m_circuit.module(name).input("in0").input("in1").output("muxout");
        // Length 4 and direction D are the same for all these templates, so they reappear in the
        // merged parameters.
        m_translator->translate(name, true, mux_class, "4", "D", is_first_stage, {"in0", "in1", "muxout"});
    }

    /// A mux module with the ports clk0, clk1 and clkout.
    void add_clock_mux(const std::string& name) {
        m_circuit.module(name).input("clk0").input("clk1").output("clkout");
        // This is no template and has no class, so type and stage must come from the names of its
        // instances.
        m_translator->translate(name, false, "", "", "", false, {"clk0", "clk1", "clkout"});
    }

    /// Gives the reports, and leaves the new descriptions in `m_merged`.
    std::string merge() {
        // The netlist is made from the circuit as it is now and is gone when this function
        // returns. What a test adds later does not reach this merge.
        const NETLIST netlist(m_circuit);
        const auto& descriptions = m_translator->get_pb().mux_descriptions();
        // The merger appends to the list that already holds the single muxes, so the old size
        // marks where its own results begin.
        const int n_before = descriptions.size();
        const std::string reports = output_of([&] { m_translator->merge_multistage(netlist.graph()); });
        m_merged.assign(descriptions.begin() + n_before, descriptions.end());
        return reports;
    }

    CIRCUIT m_circuit;
    // These references come from m_circuit, which must therefore be declared first.
    MODULE& m_tile = m_circuit.module("tile");
    MODULE& m_wrapper = m_circuit.module("wrapper");
    std::unique_ptr<H2V_IMUX_TRANSLATOR> m_translator = create_translator();
    std::vector<PB::MUX_DESCRIPTION> m_merged;
};

TEST_F(MuxMerger, NeedsAGraph) {
    EXPECT_INTERNAL_ERROR(m_translator->merge_multistage(nullptr), "merge_multistage needs a graph");
}

TEST_F(MuxMerger, DescribesAWrapperOnceWithWhatEveryStageSelects) {
    add_template("second", "LEIM");
    m_circuit.module("bank").input("p").input("q").output("r").add("f", "first",
                                                                   {{"in0", "p"}, {"in1", "q"}, {"muxout", "r"}});
    // Input in0 of s is fed by bank0 through n1, and in1 by near through n2. The stage far feeds
    // near in turn, and the output of s passes an inverter on its way to y.
    m_wrapper.add("s", "second", {{"in0", "n1"}, {"in1", "n2"}, {"muxout", "n3"}})
        .add("bank0", "bank", {{"p", "a"}, {"q", "b"}, {"r", "n1"}})
        .add("near", "first", {{"in0", "c"}, {"in1", "n0"}, {"muxout", "n2"}})
        .add("far", "first", {{"in1", "d"}, {"muxout", "n0"}})
        .add("i", m_circuit.inverter(), {{"in", "n3"}, {"out", "y"}});

    EXPECT_EQ(merge(), "");
    ASSERT_EQ(m_merged.size(), 1U);
    EXPECT_EQ(m_merged[0].name(), "wrapper");
    EXPECT_TRUE(m_merged[0].is_template());
    EXPECT_EQ(params_of(m_merged[0]), "CLASS=LEIM LENGTH=4 DIR=D IS_FIRST_STAGE=0");
    // A path names the second stage first and then goes back to the input. For d this is in1 of s,
    // in1 of near and in1 of far. Unconnected inputs, such as in0 of far, give no path, and the
    // second instance of the wrapper adds nothing.
    EXPECT_THAT(paths_of(m_merged[0]), ElementsAre("a>y s=in0 bank0/f=in0", "b>y s=in0 bank0/f=in1",
                                                   "c>y s=in1 near=in0", "d>y s=in1 near=in1 far=in1"));
    EXPECT_EQ(m_merged[0].subpaths_size(), 4);
}

TEST_F(MuxMerger, SecondStagesOfOneWrapperShareItsDescriptionAndTheFirstGivesTheParameters) {
    add_template("wire", "V");
    add_template("other", "H");
    // The first stage comes after the second ones here: s0 and s1 feed in0 and in1 of f. For these
    // types the search follows the outputs, while for LEIM it follows the inputs.
    m_wrapper.add("s0", "wire", {{"in0", "a"}, {"in1", "b"}, {"muxout", "n0"}})
        .add("s1", "other", {{"in1", "c"}, {"muxout", "n1"}})
        .add("f", "first", {{"in0", "n0"}, {"in1", "n1"}, {"muxout", "y"}});

    EXPECT_EQ(merge(), "");
    ASSERT_EQ(m_merged.size(), 1U);
    // The class V belongs to s0, and the H of s1 leaves no trace in the parameters.
    EXPECT_EQ(params_of(m_merged[0]), "CLASS=V LENGTH=4 DIR=D IS_FIRST_STAGE=0");
    EXPECT_THAT(paths_of(m_merged[0]), ElementsAre("a>y s0=in0 f=in0", "b>y s0=in1 f=in0", "c>y s1=in1 f=in1"));
    EXPECT_EQ(m_merged[0].subpaths_size(), 3);
}

TEST_F(MuxMerger, FindsEveryWrapperPortOfASecondStageWhateverTheOrderOfItsPorts) {
    add_template("second", "LEIM");
    // Input in0 of s is a wrapper port and in1 leads to a first stage. The mirror module has them
    // exchanged, so the port must be found whether it comes before or after the first stage.
    m_wrapper.add("s", "second", {{"in0", "a"}, {"in1", "n"}, {"muxout", "y"}})
        .add("f", "first", {{"in0", "b"}, {"muxout", "n"}});
    m_tile.add("m", "mirror");
    m_circuit.module("mirror")
        .input("a")
        .input("b")
        .output("y")
        .add("s", "second", {{"in0", "n"}, {"in1", "a"}, {"muxout", "y"}})
        .add("f", "first", {{"in0", "b"}, {"muxout", "n"}});

    EXPECT_EQ(merge(), "");
    ASSERT_EQ(m_merged.size(), 2U);
    EXPECT_THAT(paths_of(m_merged[0]), ElementsAre("a>y s=in0", "b>y s=in1 f=in0"));
    EXPECT_THAT(paths_of(m_merged[1]), ElementsAre("b>y s=in0 f=in0", "a>y s=in1"));
}

TEST_F(MuxMerger, FindsAWrapperOutputThatASecondStageDrivesDirectly) {
    m_circuit.module("split").input("in0").output("out0").output("out1");
    // The mux is described by hand, because add_template gives its muxes two inputs and one
    // output. Both outputs need a path from in0.
    PB::MUX_DESCRIPTION& split = *m_translator->get_pb().add_mux_descriptions();
    split.set_is_template(true);
    split.set_name("split");
    h2v_add_mux_params(split, "V", "4", "D", false);
    h2v_add_mux_path(split, "in0", "out0");
    h2v_add_mux_path(split, "in0", "out1");
    // Output out0 reaches y without a first stage, while out1 reaches z through f.
    m_wrapper.add("s", "split", {{"in0", "a"}, {"out0", "y"}, {"out1", "n"}})
        .add("f", "first", {{"in0", "n"}, {"muxout", "z"}});

    EXPECT_EQ(merge(), "");
    ASSERT_EQ(m_merged.size(), 1U);
    EXPECT_THAT(paths_of(m_merged[0]), ElementsAre("a>y s=in0", "a>z s=in0 f=in0"));
}

TEST_F(MuxMerger, ASecondStageInTheTopModuleLooksNoHigher) {
    add_template("second", "LEIM");
    // The input comes from a port of the top module, and there is no module above in which a first
    // stage could be found.
    m_circuit.top().input("p").add("s", "second", {{"in0", "p"}});
    EXPECT_EQ(merge(), "Warning: can't find new mux module for input ports on module second\n");
    EXPECT_THAT(m_merged, IsEmpty());
}

TEST_F(MuxMerger, TakesTheStagesOfClockMuxesFromTheirInstanceNames) {
    add_clock_mux("clock");
    // The 1 in the name of f makes it a first stage. The other two names have no stage number, so
    // they are not first stages.
    m_wrapper.add("f_dolsgn_sb_dolsgn_1", "clock", {{"clk0", "a"}, {"clk1", "n0"}, {"clkout", "n1"}})
        .add("s_dolsgn_dcm", "clock", {{"clk0", "n1"}, {"clk1", "c"}, {"clkout", "y"}})
        .add("last_dolsgn_cs", "clock", {{"clk0", "b"}, {"clkout", "n0"}});

    EXPECT_EQ(merge(), "");
    ASSERT_EQ(m_merged.size(), 1U);
    // An instance name gives no length or direction, so these come out as -1 and empty.
    EXPECT_EQ(params_of(m_merged[0]), "CLASS=CC_DCM_GMUX_RE LENGTH=-1 DIR= IS_FIRST_STAGE=0");
    // Input b leads nowhere: it enters through the instance with cs, which is no first stage, so
    // nothing is listed for clk1 of f.
    EXPECT_THAT(paths_of(m_merged[0]),
                ElementsAre("a>y s_dolsgn_dcm=clk0 f_dolsgn_sb_dolsgn_1=clk0", "c>y s_dolsgn_dcm=clk1"));
}

/// A mux "t" leads to the wrapper's output through the HIPI path of a latch.
class HipiMerger : public MuxMerger {
protected:
    HipiMerger() {
        add_template("t_mux", "TMUX");
        m_circuit.module("latch").input("din").input("clk").output("dout");
        // The quotation marks are part of the class value, as the raw string shows. The empty list
        // means that no ports are given for the latch.
        m_translator->translate("latch", true, R"("HIPI")", "1000", "", false, {});
        m_wrapper.add("t", "t_mux", {{"in0", "a"}, {"muxout", "n0"}})
            .add("l", "latch", {{"clk", "n0"}, {"din", "n1"}, {"dout", "y"}});
    }
};

TEST_F(HipiMerger, AHipiPathGivesNoParameters) {
    // The path through clk is marked as a HIPI path and cannot supply parameters. With nothing at
    // din there is no other path to take them from, so the description is made without any. The
    // instance reported is the first one of the wrapper.
    EXPECT_EQ(merge(), "/t/w0\nWarning: mux module wrapper does not have any paramters!\n");
    ASSERT_EQ(m_merged.size(), 1U);
    EXPECT_EQ(params_of(m_merged[0]), "");
}

TEST_F(HipiMerger, WritesADocumentThatCanBeApplied) {
    add_template("m_mux", "MMUX");
    m_wrapper.add("m", "m_mux", {{"in1", "b"}, {"muxout", "n1"}});
    EXPECT_EQ(merge(), "");
    ASSERT_EQ(m_merged.size(), 1U);
    // The added mux drives din, which gives an ordinary path beside the one marked hipi.
    EXPECT_THAT(paths_of(m_merged[0]), ElementsAre("a>y hipi t=in0 l=clk", "b>y m=in1 l=din"));

    // The netlist used by merge no longer exists, so the description is applied to a new one made
    // from the same circuit.
    const NETLIST rtl(m_circuit);
    H2V_ANNOTATION_GEN{rtl.graph(), rtl.annotations()}.apply_mux_description(*rtl.graph()->get_symbol_table(), 0,
                                                                             m_merged[0]);
    const PB::ZORD_MODULE_MUX_DESC& desc = rtl.zord().get(rtl.module("wrapper")).mux_desc();
    // The main type comes from the mux at din, and the one at clk is kept separately as the HIPI
    // type.
    EXPECT_EQ(desc.mux_type(), PB::MUX_DESCRIPTION::HIPI_M_MUX);
    EXPECT_EQ(desc.hipi_mux_type(), PB::MUX_DESCRIPTION::HIPI_T_MUX);
}

TEST_F(MuxMerger, VisitsOnlyMuxesThatCanBeASecondStage) {
    // None of these has a first stage, so each that is visited says so.
    const std::pair<const char*, const char*> templates[] = {{"leim", "LEIM"},
                                                             {"local", "L"},
                                                             {"long", "LONG1"},
                                                             {"p_mux", "PMUX"},
                                                             {"segment", "sb"},
                                                             {"an_rt_buffer", "H"},
                                                             {"cc_clkmux_rt_buffer", "LEIM"}};
    for (const auto& [name, mux_class] : templates) {
        add_template(name, mux_class);
        // Placed directly in the top module, these muxes can have no wrapper, so a visit ends in a
        // report instead of a description.
        m_circuit.top().add(name, name);
    }
    for (const std::string name : {"x_cc_clkmux", "an_cc_clk2", "d04gbf00nd0b0", "d04gbf00nd0b0_rt_buffer"}) {
        // The names alone rule out x_cc_clkmux, an_cc_clk2 and d04gbf00nd0b0, but the last is
        // visited with _rt_buffer appended.
        add_clock_mux(name);
        m_circuit.top().add(name + "_dolsgn_sb", name).add(name + "_dolsgn_LEIM", name);
    }

    // For leim the inputs are searched and for local the output, hence the different texts. The
    // suffix _rt_buffer keeps an_rt_buffer from being visited, but not cc_clkmux_rt_buffer. The
    // last name is reported once although it has two instances.
    EXPECT_EQ(merge(),
              "Warning: can't find new mux module for input ports on module leim\n"
              "No output found for mux local output muxout\n"
              "Warning: can't find new mux module for output ports on module local\n"
              "Warning: can't find new mux module for input ports on module cc_clkmux_rt_buffer\n"
              "Warning: can't find new mux module for input ports on module d04gbf00nd0b0_rt_buffer\n");
    EXPECT_THAT(m_merged, IsEmpty());
}

TEST_F(MuxMerger, AnOutputMustReachExactlyOnePortOfTheWrapper) {
    add_template("second", "LEIM");
    // Joining z to y gives the output of forked two wrapper ports to reach, while the output of
    // unused is not connected at all.
    m_wrapper.connect("z", "y")
        .add("f", "first", {{"in0", "a"}, {"muxout", "n"}})
        .add("forked", "second", {{"in0", "n"}, {"muxout", "y"}})
        .add("unused", "second", {{"in0", "n"}});

    EXPECT_EQ(merge(),
              "More than one fanouts are found for mux second output muxout\n"
              "No output found for mux second output muxout\n");
    ASSERT_EQ(m_merged.size(), 1U);
    // The wrapper is still described, since a first stage was found, but without an output no path
    // can be completed.
    EXPECT_THAT(paths_of(m_merged[0]), IsEmpty());
}

/// The second stage lies one level further down, in "core". Its inputs are the net n and the port q there.
class NestedMerger : public MuxMerger {
protected:
    NestedMerger() {
        add_template("second", "LEIM");
        m_core.input("p").input("q").output("r").add("s", "second", {{"in0", "n"}, {"in1", "q"}, {"muxout", "r"}});
        // The net n here is not the n inside core: this one enters core through q and reaches in1
        // of s, while the inner one is tied to in0.
        m_wrapper.add("k", "core", {{"p", "a"}, {"q", "n"}, {"r", "y"}});
    }

    MODULE& m_core = m_circuit.module("core");
};

TEST_F(NestedMerger, FindsAFirstStageBesideTheModuleOfTheSecond) {
    m_wrapper.add("f", "first", {{"in1", "b"}, {"muxout", "n"}});
    EXPECT_EQ(merge(), "");
    ASSERT_EQ(m_merged.size(), 1U);
    EXPECT_EQ(m_merged[0].name(), "wrapper");
    // The wrapper is the lowest module that holds both stages, so the second stage is named with
    // its path k/s. Nothing drives the n inside core, so in0 gives no path.
    EXPECT_THAT(paths_of(m_merged[0]), ElementsAre("b>y k/s=in1 f=in1"));
}

TEST_F(NestedMerger, LooksNoHigherThanThat) {
    m_wrapper.connect("b", "n");
    // This first stage lies in the tile and reaches s through w2 and k. That is two levels above
    // core, one more than the search covers.
    m_tile.add("w2", "wrapper", {{"b", "m"}}).add("f", "first", {{"muxout", "m"}});
    EXPECT_THAT(merge(), ::testing::EndsWith("can't find new mux module for input ports on module second\n"));
    EXPECT_THAT(m_merged, IsEmpty());
}

TEST_F(NestedMerger, KeepsTheWrapperThatTheLowestPortLeadsTo) {
    // Input in0 of s leads to g inside core, and in1 to f outside it. The lower port is followed
    // first, so core becomes the wrapper and f is left out without a report.
    m_core.add("g", "first", {{"in0", "p"}, {"muxout", "n"}});
    m_wrapper.add("f", "first", {{"in1", "b"}, {"muxout", "n"}});
    EXPECT_EQ(merge(), "");
    ASSERT_EQ(m_merged.size(), 1U);
    EXPECT_EQ(m_merged[0].name(), "core");
    // Paths end at the ports of core, so q is an input here although a first stage drives it from
    // outside.
    EXPECT_THAT(paths_of(m_merged[0]), ElementsAre("p>r s=in0 g=in0", "q>r s=in1"));
}

TEST_F(NestedMerger, ReportsAFirstStageThatPointsToAnotherWrapper) {
    // Here the order is the reverse: in0 leads through p to f, which makes wrapper the choice, and
    // in1 then finds g inside core.
    m_core.connect("p", "n").add("g", "first", {{"muxout", "q"}});
    m_wrapper.add("f", "first", {{"muxout", "a"}});
    // Once for each path of g.
    const std::string report = "previous found mux module is wrapper newly found mux module is core\n";
    // The mux g has two paths, one from in0 and one from in1.
    EXPECT_EQ(merge(), report + report);
}

TEST_F(NestedMerger, RefusesAWrapperInsideAnUnfinishedOne) {
    // The stage f belongs with k/s, so wrapper has been chosen but not completed when the stages
    // in i ask for a wrapper of their own.
    m_wrapper.add("f", "first", {{"muxout", "n"}}).add("i", "inner");
    m_circuit.module("inner").add("f", "first", {{"muxout", "n"}}).add("s", "second", {{"in0", "n"}});
    EXPECT_INTERNAL_ERROR(merge(), "previous mux module is wrapper, new mux module is inner");
}

TEST_F(MuxMerger, StagesInTheTopModuleHaveNoWrapper) {
    add_template("second", "LEIM");
    // The two stages are connected, but their common instance path is empty because they lie
    // directly in the top module. That is an internal error, unlike a second stage there that
    // finds no first stage.
    m_circuit.top().add("f", "first", {{"muxout", "n"}}).add("s", "second", {{"in0", "n"}});
    EXPECT_INTERNAL_ERROR(merge(), "!common_path.empty()");
}

TEST_F(MuxMerger, FirstStagesInACircleAreAnInternalError) {
    add_template("second", "LEIM");
    // The stages f and g feed each other through n and m, so going back from s would never reach a
    // wrapper port.
    m_wrapper.add("f", "first", {{"in0", "n"}, {"muxout", "m"}})
        .add("g", "first", {{"in0", "m"}, {"muxout", "n"}})
        .add("s", "second", {{"in0", "n"}});
    EXPECT_INTERNAL_ERROR(merge(), "is part of a loop");
}

}  // namespace
}  // namespace TESTING
