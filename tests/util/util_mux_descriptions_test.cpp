/*
 * Checks the store of mux descriptions: the port roles and output numbers it derives from the
 * paths, the search by name, and the round trip through both formats. The fixture fills a store
 * with a name that the symbol table lacks, a template M and a second M without paths. The last
 * tests compare a store filled entry by entry with one filled by index, whose gaps must look like
 * entries for unknown muxes.
 */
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
        // The table knows T, M and their instance but not "elsewhere", which the search by name
        // relies on.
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
    // Outputs are numbered in the order in which the paths reach them: port 6 is output 0 with two
    // paths, port 5 is output 1 with one.
    EXPECT_THAT(mux.get_n_ipaths_per_output(), ElementsAre(2, 1));
    // The argument is the number of a path. The paths (0,6), (1,5) and (1,6) give 0, 1 and 0, and
    // there is no path 3.
    EXPECT_THAT((std::vector{mux.get_output_number(0), mux.get_output_number(1), mux.get_output_number(2)}),
                ElementsAre(0, 1, 0));
    EXPECT_THROW(mux.get_output_number(3), std::out_of_range);
}

TEST_F(MuxDescriptions, FindsTheFirstOfANameThatTheTableKnows) {
    // Entries 1 and 2 are both named M, and the lower index wins.
    EXPECT_EQ(m_store->get_mux_index(m_design.symbol("M")), 1U);
    EXPECT_EQ(m_store->get_mux_index(m_design.symbol("T")), UTIL::MUX_INDEX_INVALID);
    // Entry 0 has this name, yet it can't be found because the symbol table doesn't know it.
    EXPECT_EQ(m_store->get_mux_index(m_design.table()->lookup("elsewhere")), UTIL::MUX_INDEX_INVALID);
}

TEST_F(MuxDescriptions, WarnsOfAnInputThatIsAlsoAnOutput) {
    const auto loop = parsed<PB::MUX_DESCRIPTIONS>(
        "mux_descriptions { is_template: true name: 'M' mux_ipaths { in: 0 out: 4 } mux_ipaths { in: 3 out: 0 } }");
    // The store already holds the three descriptions of the fixture; set() replaces them, so index
    // 0 is now this M. Port 0 begins the first path and ends the second, and keeps its role as an
    // input.
    EXPECT_EQ(output_of([&] { m_store->set(loop); }), "WARNING: Mux Description: M uses port 0 as input and output\n");
    EXPECT_EQ(m_store->get_mux_description(0).get_port_type(0), IMUX_DESCRIPTION::P_INPUT);
}

TEST_F(MuxDescriptions, ReadsBackAndPrints) {
    EXPECT_EQ(printed(*m_store), "MUX_DESCRIPTIONS (3) {}");
    for (const int format : {PB_BIN, PB_TXT}) {
        const auto copy = create();
        const std::string bytes = written(*m_store, format);
        // The same copy is read again right after this failure. As reading demands an empty store,
        // a failed read must leave nothing behind.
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

TEST_F(MuxDescriptions, GivesAnUnknownMuxForEachIndexThatItWasNotGiven) {
    const auto dense = create();
    // The table must know this name before the search for it further down can succeed.
    m_design.table()->add("<UNKNOWN_MUX>");
    dense->set(parsed<PB::MUX_DESCRIPTIONS>(R"(
        mux_descriptions { is_template: false name: "M" }
        mux_descriptions { is_template: false name: "<UNKNOWN_MUX>" }
        mux_descriptions { is_template: true name: "M" mux_ipaths { in: 0 out: 6 } }
        mux_descriptions { is_template: false name: "<UNKNOWN_MUX>" }
        mux_descriptions { is_template: false name: "<UNKNOWN_MUX>" })"));
    const auto sparse = create();
    // Indexes 1 and 3 are left out, and the highest index sets the size: 4 gives five
    // descriptions. Index 4 names the unknown mux itself, so a given entry and a gap must be
    // treated alike.
    sparse->set_by_index({{0, parsed<PB::MUX_DESCRIPTION>("is_template: false name: 'M'")},
                          {2, parsed<PB::MUX_DESCRIPTION>("is_template: true name: 'M' mux_ipaths { in: 0 out: 6 }")},
                          {4, parsed<PB::MUX_DESCRIPTION>("is_template: false name: '<UNKNOWN_MUX>'")}});

    for (const UTIL::IMUX_DESCRIPTIONS_BUILDER* store : {dense.get(), sparse.get()}) {
        EXPECT_EQ(store->get_n_mux_descriptions(), 5);
        EXPECT_EQ(store->get_mux_description(3).get_index(), 3U);
        EXPECT_EQ(store->get_mux_description(3).get_pb()->name(), "<UNKNOWN_MUX>");
        EXPECT_EQ(store->get_mux_description(2).get_port_type(6), IMUX_DESCRIPTION::P_OUTPUT);
        // The first gap is found, ahead of the entry given at index 4.
        EXPECT_EQ(store->get_mux_index(m_design.table()->lookup("<UNKNOWN_MUX>")), 1U);
        EXPECT_THROW(store->get_mux_description(5), std::out_of_range);
    }
    // Gaps are written out as full entries, so the bytes don't tell how the store was filled.
    for (const int format : {PB_BIN, PB_TXT}) EXPECT_EQ(written(*sparse, format), written(*dense, format));
    EXPECT_EQ(printed_in_mode(*sparse, UTIL::PRINT_DETAILED), printed_in_mode(*dense, UTIL::PRINT_DETAILED));
    EXPECT_EQ(sparse->get_pb().DebugString(), dense->get_pb().DebugString());
}

TEST_F(MuxDescriptions, HoldsOnlyTheMuxesItWasGivenHoweverHighTheirIndex) {
    // Far too many entries to build one by one, so size, search and access by index have to work
    // from the two that were given.
    constexpr UTIL::MUX_INDEX far = 100'000'000;
    m_store->set_by_index(
        {{0, parsed<PB::MUX_DESCRIPTION>("is_template: false name: 'elsewhere'")},
         {far, parsed<PB::MUX_DESCRIPTION>("is_template: true name: 'M' mux_ipaths { in: 0 out: 6 }")}});
    EXPECT_EQ(m_store->get_n_mux_descriptions(), static_cast<int>(far) + 1);
    EXPECT_EQ(m_store->get_mux_index(m_design.symbol("M")), far);
    EXPECT_EQ(m_store->get_mux_description(static_cast<int>(far)).get_output_port(0), 6U);
    // A description for a gap is still available right below the highest index.
    EXPECT_EQ(m_store->get_mux_description(static_cast<int>(far) - 1).get_pb()->name(), "<UNKNOWN_MUX>");
    EXPECT_EQ(printed(*m_store), "MUX_DESCRIPTIONS (100000001) {}");

    // A hundred million unknown muxes make a record beyond what can be read back.
    std::ostringstream out;
    EXPECT_FALSE(m_store->write(out, PB_BIN));
    // The refusal comes before the first byte, so no partial record reaches the stream.
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace TESTING
