/*
 * Checks how the kind of a multiplexer and its stage are read from text. There are two sources:
 * the name of an instance, split at "_dolsgn_", and the ordered parameters of a template
 * description. Both rely on the same table of type names, in which several names are known but map
 * to UNKNOWN. The tests fix how odd numbers are read and which mistake is reported if there are
 * several.
 */
#include "h2v/h2v_mux_description.h"

#include <trnvek/h2v_annotation_gen.h>

#include "support/expectations.h"
#include "support/netlist.h"

namespace TESTING {
namespace {

using TYPE = PB::MUX_DESCRIPTION;

TEST(MuxDescription, KnowsTheNamesOfNodeTypes) {
    // Several names can share a type. Those in the first row are accepted and give UNKNOWN, unlike
    // a name that is not listed, which is an internal error.
    const std::pair<TYPE::MUXTYPE, TEXTS> cases[] = {
        {TYPE::UNKNOWN, {"", "RED", "FRZBUF", "RPI", "TRI_DRV", "dft"}},
        {TYPE::H, {"H"}},
        {TYPE::V, {"V"}},
        {TYPE::LL, {"L", "LL"}},
        {TYPE::WM, {"LONG1"}},
        {TYPE::CLOCK_SEGMENT, {"CLOCK_SEGMENT", "sb", "sb_bi", "sb_buf", "sbmux_sp", "sbmux_np"}},
        {TYPE::HORIZONTAL_CLOCK_SEGMENT, {"hseam"}},
        {TYPE::CLOCK_SEGMENT_TAP, {"vseam", "vseam_bidir"}},
        {TYPE::CLOCK_SPINE, {"cs"}},
        {TYPE::SCLK_TO_ROWCLK_BUF, {"rc"}},
        {TYPE::LEIM, {"LEIM", "LEIM_FIRST_STAGE"}},
        {TYPE::GLOBAL_LOCAL_SEL, {"CLKMUX"}},
        {TYPE::CC_DCM_GMUX_RE, {"dcm", "CC_DCM_GMUX_RE"}},
        {TYPE::HIPI_M_MUX, {"MMUX", "HIPI_M_MUX"}},
        {TYPE::HIPI_T_MUX, {"TMUX", "HIPI_T_MUX"}},
        {TYPE::HIPI_P_MUX, {"PMUX"}},
        {TYPE::HIPI_LATCH, {"HIPI", "HIPI_LATCH"}},
    };
    for (const auto& [type, names] : cases) {
        for (const std::string& name : names) EXPECT_EQ(node_type_from_name(name), type) << name;
    }
    // The match is exact: case and spaces count, and the name of an enumerator such as WM is no
    // type name by itself.
    for (const std::string name : {"h", "WM", "LEIM "}) {
        EXPECT_INTERNAL_ERROR(node_type_from_name(name), name + " is an unsupported node type!");
    }
}

TEST(MuxDescription, DecodesInstanceNames) {
    const struct {
        const char* name;
        TYPE::MUXTYPE type;
        bool is_first_stage;
    } cases[] = {
        {"plain", TYPE::UNKNOWN, false},
        {"a_dolsgn_sb_dolsgn_0", TYPE::CLOCK_SEGMENT, false},
        {"a_dolsgn_dft_dolsgn_0", TYPE::UNKNOWN, true},
        {"a_dolsgn_RED_dolsgn_-2", TYPE::UNKNOWN, true},
        {"a_dolsgn_LEIM_dolsgn_1_dolsgn_x", TYPE::LEIM, true},
        {"a_dolsgn_cs", TYPE::CLOCK_SPINE, false},
        {"a_dolsgn_cs_dolsgn_x1", TYPE::CLOCK_SPINE, false},
    };
    for (const auto& row : cases) {
        // Starting with the flag set shows that it is cleared where false is expected.
        PB::ZORD_MODULE_MUX_DESC desc = first_stage();
        mux_desc_from_instance_name(row.name, desc);
        EXPECT_EQ(desc.mux_type(), row.type) << row.name;
        EXPECT_EQ(desc.is_first_stage(), row.is_first_stage) << row.name;
    }
    PB::ZORD_MODULE_MUX_DESC desc;
    // RED is known but has type UNKNOWN, which is accepted for a first stage and refused with
    // stage 0.
    EXPECT_INTERNAL_ERROR(mux_desc_from_instance_name("a_dolsgn_RED_dolsgn_0", desc),
                          "mux_desc->is_first_stage() || (mux_desc->mux_type() != PB::MUX_DESCRIPTION::UNKNOWN)");
}

/// The parameters are given as name, value, name, value.
PB::ZORD_MODULE_MUX_DESC desc_from(const TEXTS& params) {
    PB::MUX_DESCRIPTION mux;
    mux.set_name("m");
    // The list must have an even length, since two entries are read in each round.
    for (size_t i = 0; i < params.size(); i += 2) {
        PB::MUX_DESCRIPTION_PARAM& param = *mux.add_mux_params();
        param.set_name(params[i]);
        param.set_value(params[i + 1]);
    }
    return h2v_mux_desc_from_params(mux);
}

TEST(MuxDescription, ReadsTheParametersOfATemplate) {
    const struct {
        const char *length, *dir, *stage, *desc;
    } cases[] = {
        {"12abc", "L", "0", "is_first_stage: false length: 12 dir: LEFT"},
        {"abc", "R", "2", "is_first_stage: true length: 0 dir: RIGHT"},
        {" -1", "U", "", "is_first_stage: false length: -1 dir: UP"},
        {"+010", "D", "4294967296", "is_first_stage: true length: 10 dir: DOWN"},
        {"99999999999999999999", "l", "0", "is_first_stage: false length: 2147483647 dir: NO_DIR"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(desc_from({"CLASS", "V", "LENGTH", row.length, "DIR", row.dir, "IS_FIRST_STAGE", row.stage})
                      .ShortDebugString(),
                  std::string("is_template: true mux_type: V ") + row.desc);
    }
}

TEST(MuxDescription, RefusesParametersThatAreOutOfPlace) {
    const std::pair<TEXTS, const char*> cases[] = {
        {{"CLASS", "H", "DIR", "L", "LENGTH", "1"}, "third parameter of mux m is wrong. should be DIR."},
        {{"CLASS", "H"}, "third parameter of mux m is wrong. should be DIR."},
        {{"X", "", "Y", "", "DIR", "L"}, "second parameter of mux m is wrong. should be LENGTH."},
        {{"X", "", "LENGTH", "1", "DIR", "L"}, "first parameter of mux m is wrong. should be CLASS."},
        {{"CLASS", "H", "LENGTH", "1", "DIR", "L"}, "forth parameter of mux m is wrong. should be IS_FIRST_STAGE."},
        {{"CLASS", "RED", "LENGTH", "1", "DIR", "L", "IS_FIRST_STAGE", "0"}, "Unknow mux type for module m"},
    };
    for (const auto& row : cases) EXPECT_INTERNAL_ERROR(desc_from(row.first), row.second);
}

}  // namespace
}  // namespace TESTING
