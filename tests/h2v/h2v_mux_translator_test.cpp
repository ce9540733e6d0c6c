/*
 * Feeds mux modules to a translator and checks the descriptions it collects in get_pb(). Each mux
 * goes in through translate(), and params_of() and paths_of() turn its record into text that a
 * table row can state. The last tests pass the records through write() and read() as plain text,
 * where a translator must hold a record before it writes and none before it reads.
 */
#include <trnvek/h2v_mux_translator.h>

#include "support/mux_document.h"
#include "support/netlist.h"
#include "support/stores.h"

namespace TESTING {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Length, direction and stage are fixed, so this serves the tests about names, classes and ports.
// The record is returned by value and so outlives the translator.
PB::MUX_DESCRIPTION translated(const std::string& name, bool is_template, const std::string& mux_class,
                               const TEXTS& ports) {
    const auto translator = create_translator();
    translator->translate(name, is_template, mux_class, "4", R"("L")", false, ports);
    return translator->get_pb().mux_descriptions(0);
}

TEST(MuxTranslator, GivesATemplateItsFourParameters) {
    // The first two quotes of a value are dropped and later ones stay. A length of exactly 1000
    // also makes a first stage: the third row passes false and still gives 1, while 01000 gives 0.
    const struct {
        const char *mux_class, *length, *dir;
        bool is_first_stage;
        const char* params;
    } cases[] = {
        {R"("H")", "4", R"("L")", false, "CLASS=H LENGTH=4 DIR=L IS_FIRST_STAGE=0"},
        {"V", "4", "", true, "CLASS=V LENGTH=4 DIR= IS_FIRST_STAGE=1"},
        {R"(a"b"c"d)", "1000", R"("U)", false, R"(CLASS=abc"d LENGTH=1000 DIR=U IS_FIRST_STAGE=1)"},
        {"H", "01000", "R", false, "CLASS=H LENGTH=01000 DIR=R IS_FIRST_STAGE=0"},
    };
    for (const auto& row : cases) {
        const auto translator = create_translator();
        translator->translate("mux", true, row.mux_class, row.length, row.dir, row.is_first_stage, {"in0", "muxout"});
        EXPECT_EQ(params_of(translator->get_pb().mux_descriptions(0)), row.params);
    }
}

TEST(MuxTranslator, KnowsSomeMuxesByClassAndThenByName) {
    // All rows get the ports in0 and muxout, so in0>muxout shows that neither class nor name was
    // known. The class is compared with its quotes on, hence HIPI without them falls back to the
    // ports.
    const struct {
        const char *name, *mux_class;
        TEXTS paths;
    } cases[] = {
        {"latch", R"("HIPI")", {"din>dout", "clk>dout hipi"}},
        {"cc_redmux", R"("HIPI_LATCH")", {"din>dout", "clk>dout hipi"}},
        {"latch", "HIPI", {"in0>muxout"}},
        {"x_rt_mux_hio_2to1_frzbuf_y", R"("FRZBUF")", {"coreout>coreout_buff"}},
        {"rt_mux_buffer_alien", R"("H")", {"core_per_in>muxbuff_out", "h_wires_in>muxbuff_out"}},
        {"rt_mux_buffer_alien2", R"("H")", {"in0>muxout"}},
        {"an_cc_clkdrv_bi", R"("H")", {"in0>muxout"}},
        {"cc_redmux",
         R"("RED")",
         {"muxin[0]>muxout[0]", "muxin[1]>muxout[1]", "muxin[2]>muxout[2]", "muxin[3]>muxout[3]", "muxin[4]>muxout[4]",
          "muxin[5]>muxout[5]", "muxin[6]>muxout[6]", "muxin[7]>muxout[7]"}},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(paths_of(translated(row.name, true, row.mux_class, {"in0", "muxout"})), row.paths) << row.name;
    }

    // The picked paths fit one rule: path k leads input 4 * (k % 8) + k / 8 to output k / 8, so
    // path 31 is muxin[31]>muxout[3]. The empty port list shows that ports play no part.
    const TEXTS leim = paths_of(translated("leim", true, R"("LEIM_FIRST_STAGE")", {}));
    ASSERT_EQ(leim.size(), 32U);
    EXPECT_THAT((TEXTS{leim[0], leim[1], leim[7], leim[8], leim[31]}),
                ElementsAre("muxin[0]>muxout[0]", "muxin[4]>muxout[0]", "muxin[28]>muxout[0]", "muxin[1]>muxout[1]",
                            "muxin[31]>muxout[3]"));

    // As a template this name fell back to its ports above. As a plain module it gets both clock
    // paths, even with the class "HIPI".
    const PB::MUX_DESCRIPTION driver = translated("an_cc_clkdrv_bi", false, R"("HIPI")", {});
    EXPECT_THAT(paths_of(driver), ElementsAre("clk0>clk1", "clk1>clk0"));
    EXPECT_EQ(params_of(driver), "");
}

TEST(MuxTranslator, LeadsEveryInputToTheLastOutput) {
    // The accepted names depend on is_template: in0 is an input of a template but not of a plain
    // module. The others must add no path.
    const struct {
        bool is_template;
        TEXTS outputs, inputs, others;
    } cases[] = {
        {true,
         {"drvout", "muxout", "mux_out", "clkout", "leim_rpi_out", "data_output", "clk_pulse", "muxin_dim_out_a"},
         {"leim_rpi_in", "data_input", "drvin", "in0", "in1", "muxin[5]", "a_long_in", "clkin2", "x_dim_in", "leimclk0",
          "rowclk[1]", "inp_n"},
         {"in2", "in00", "muxout[0]", "MUXIN", "drvin2", "clk"}},
        {false, {"clkout", "clk_bidir", "ckmx81_out"}, {"clk_in3", "rowclk", "clkout2"}, {"clk_sel", "in0", "muxout"}},
    };
    for (const auto& row : cases) {
        for (const std::string& output : row.outputs) {
            // Naming one output again makes it the last in the list, so each gets its turn as the
            // target of all paths.
            TEXTS ports = row.outputs;
            ports.push_back(output);
            ports.insert(ports.end(), row.inputs.begin(), row.inputs.end());
            ports.insert(ports.end(), row.others.begin(), row.others.end());
            TEXTS paths;
            for (const std::string& input : row.inputs) paths.push_back(input + ">" + output);
            EXPECT_EQ(paths_of(translated("mux", row.is_template, "H", ports)), paths);
        }
    }
}

TEST(MuxTranslator, ReportsPortsThatGiveNoPath) {
    // An input or an output alone makes no path. A template still gets its record and a warning,
    // which lists the recognized port too; a plain module ends in an internal error.
    for (const std::string port : {"in0", "muxout"}) {
        PB::MUX_DESCRIPTION mux;
        const auto translate = [&] { mux = translated("odd", true, R"("H")", {port, "en"}); };
        EXPECT_EQ(output_of(translate),
                  "Warning: Unrecognized ports found on mux: odd, class: \"H\" ports: " + port + "    en    \n");
        EXPECT_EQ(mux.mux_params_size(), 4);
        EXPECT_THAT(paths_of(mux), IsEmpty());
    }
    EXPECT_INTERNAL_ERROR(translated("odd", false, "", {"clkout", "clksel"}),
                          "Not all input and output of module odd is recongnized!");
}

constexpr const char* DOCUMENT = R"(mux_descriptions {
  is_template: false
  name: "clock"
  mux_paths {
    in: "clk0"
    out: "clkout"
    is_hipi_path: false
  }
}
)";

TEST(MuxTranslator, WritesAndReadsTheDocumentAsPlainText) {
    const auto translator = create_translator();
    translator->translate("clock", false, "", "", "", false, {"clk0", "clkout"});
    EXPECT_EQ(written(*translator, PB_TXT), DOCUMENT);
    expect_failed_writes_reported(*translator, PB_TXT);

    const auto copy = create_translator();
    ASSERT_TRUE(read_into(*copy, DOCUMENT, PB_TXT));
    EXPECT_EQ(written(*copy, PB_TXT), DOCUMENT);

    // Each of these four calls breaks one precondition only: the copy holds a record when the
    // format is wrong for writing, and a new translator is empty when it is wrong for reading.
    EXPECT_INTERNAL_ERROR(written(*copy, PB_BIN), "format == UTIL::ISERIALIZABLE::PB_TXT");
    EXPECT_INTERNAL_ERROR(read_into(*create_translator(), "", PB_BIN), "format == UTIL::ISERIALIZABLE::PB_TXT");
    EXPECT_INTERNAL_ERROR(read_into(*copy, "", PB_TXT), "m_pb.mux_descriptions_size() == 0");
    EXPECT_INTERNAL_ERROR(written(*create_translator(), PB_TXT), "m_pb.mux_descriptions_size() > 0");
}

TEST(MuxTranslator, KeepsNothingOfADocumentThatDoesNotRead) {
    const auto translator = create_translator();
    // The translator is used again after each failure. That works only because a failed read drops
    // the records it had already parsed, here the whole of DOCUMENT.
    for (const std::string tail : {"mux_descriptions {", "mux_descriptions { is_template: true }", "colour: 3"}) {
        EXPECT_FALSE(read_into(*translator, DOCUMENT + tail, PB_TXT)) << tail;
        EXPECT_EQ(translator->get_pb().mux_descriptions_size(), 0);
    }
    BREAKING_STREAM broken(DOCUMENT);
    EXPECT_FALSE(translator->read(broken, PB_TXT));
    std::istringstream unopened(DOCUMENT);
    unopened.setstate(std::ios::failbit);
    EXPECT_FALSE(translator->read(unopened, PB_TXT));
    EXPECT_TRUE(read_into(*translator, "", PB_TXT));
}

}  // namespace
}  // namespace TESTING
