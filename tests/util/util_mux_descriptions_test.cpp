#include "util/util_mux_descriptions.h"

#include "support/expectations.h"
#include "support/modules.h"
#include "support/stores.h"

namespace TESTING {
namespace {

using ::testing::ElementsAre;
using UTIL::IMUX_DESCRIPTION;

class MuxDescriptions : public ::testing::Test {
protected:
    MuxDescriptions() {
        m_symbols.set_internal_const(m_design.table());
        m_store->set(parsed<PB::MUX_DESCRIPTIONS>(R"(
            mux_descriptions { is_template: true name: "elsewhere" }
            mux_descriptions { is_template: true name: "M"
                               mux_ipaths { in: 0 out: 6 } mux_ipaths { in: 1 out: 5 } mux_ipaths { in: 1 out: 6 } }
            mux_descriptions { is_template: false name: "M" })"));
    }

    std::unique_ptr<UTIL::IMUX_DESCRIPTIONS_BUILDER> create() {
        auto store = util_create_mux_descriptions();
        store->set_symbol_file(&m_symbols);
        return store;
    }

    const MODULES m_design{{{"T", {{"m", "M"}}}, {"M"}}};
    UTIL::SYMBOL_FILE m_symbols;
    std::unique_ptr<UTIL::IMUX_DESCRIPTIONS_BUILDER> m_store = create();
};

TEST_F(MuxDescriptions, DerivesTheRolesOfPortsFromThePaths) {
    const IMUX_DESCRIPTION& mux = m_store->get_mux_description(1);
    EXPECT_EQ(mux.get_index(), 1U);
    EXPECT_EQ(mux.get_port_type(1), IMUX_DESCRIPTION::P_INPUT);
    EXPECT_EQ(mux.get_port_type(5), IMUX_DESCRIPTION::P_OUTPUT);
    EXPECT_EQ(mux.get_port_type(2), IMUX_DESCRIPTION::P_NONE);
    EXPECT_EQ(mux.get_output_port(1), 5U);
    EXPECT_EQ(mux.get_output_port(5), UTIL::PORT_INDEX_INVALID);
    EXPECT_THAT(mux.get_n_ipaths_per_output(), ElementsAre(2, 1));
    EXPECT_THAT((std::vector{mux.get_output_number(0), mux.get_output_number(1), mux.get_output_number(2)}),
                ElementsAre(0, 1, 0));
    EXPECT_THROW(mux.get_output_number(3), std::out_of_range);
}

TEST_F(MuxDescriptions, FindsTheFirstOfANameThatTheTableKnows) {
    EXPECT_EQ(m_store->get_mux_index(m_design.symbol("M")), 1U);
    EXPECT_EQ(m_store->get_mux_index(m_design.symbol("T")), UTIL::MUX_INDEX_INVALID);
    EXPECT_EQ(m_store->get_mux_index(m_design.table()->lookup("elsewhere")), UTIL::MUX_INDEX_INVALID);
}

TEST_F(MuxDescriptions, WarnsOfAnInputThatIsAlsoAnOutput) {
    const auto loop = parsed<PB::MUX_DESCRIPTIONS>(
        "mux_descriptions { is_template: true name: 'M' mux_ipaths { in: 0 out: 4 } mux_ipaths { in: 3 out: 0 } }");
    EXPECT_EQ(output_of([&] { m_store->set(loop); }), "WARNING: Mux Description: M uses port 0 as input and output\n");
    EXPECT_EQ(m_store->get_mux_description(0).get_port_type(0), IMUX_DESCRIPTION::P_INPUT);
}

TEST_F(MuxDescriptions, ReadsBackAndPrints) {
    EXPECT_EQ(printed(*m_store), "MUX_DESCRIPTIONS (3) {}");
    for (const int format : {PB_BIN, PB_TXT}) {
        const auto copy = create();
        const std::string bytes = written(*m_store, format);
        EXPECT_FALSE(read_into(*copy, bytes.substr(0, bytes.size() - 1), format));
        ASSERT_TRUE(read_into(*copy, bytes, format));
        EXPECT_EQ(printed_in_mode(*copy, UTIL::PRINT_DETAILED), R"(MUX_DESCRIPTIONS (3) {
   [0] { name=elsewhere, }
   [1] { name=M, (0,6), (1,5), (1,6)}
   [2] { name=M, }
})");
    }
    expect_failed_writes_reported(*m_store);
    EXPECT_INTERNAL_ERROR(read_into(*m_store, ""), "m_pb_mux_descriptions.mux_descriptions_size() == 0");
}

}  // namespace
}  // namespace TESTING
