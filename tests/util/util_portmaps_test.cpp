/*
 * Checks a portmaps store against a small design: built by hand, written and read back, printed,
 * and given input that does not fit. A store takes its hierarchy first, then the specifications
 * that name its portmaps, then the portmaps. The last test instead derives specifications from
 * blocks and mux descriptions.
 */
#include "util/util_portmaps.h"

#include "support/expectations.h"
#include "support/modules.h"
#include "support/stores.h"
#include "util/util_mux_descriptions.h"
#include "util/util_tlblocks.h"

namespace TESTING {
namespace {

using ::testing::ElementsAre;
using STORE = std::unique_ptr<UTIL::IPORTMAPS_BUILDER>;

class PortMaps : public ::testing::Test {
protected:
    STORE create() const {
        STORE store = util_create_portmaps_builder();
        store->set_hierarchy(m_design.hierarchy());
        return store;
    }

    // Specifications and portmaps pair up by position: T, index 0, has an empty portmap and new,
    // index 1, has the mapping. Subnode 2 is listed twice under module 2, the second time with
    // ports 2 and -1, which B does not have.
    STORE filled() const {
        STORE store = create();
        store->set_specifications(parsed<PB::PORTMAPS_SPECIFICATIONS>("specs { name: 'T' } specs { name: 'new' }"));
        store->add_portmaps({{}, parsed<PB::PORTMAPS_PORTMAP>(R"(
            module_to_subnode_to_ports { parent_module_index: 2
                subnode_to_ports { child_subnode: 2 parent_ports { ports: [0, 1] } }
                subnode_to_ports { child_subnode: 2 parent_ports { ports: [2, -1] } } }
            module_to_subnode_to_ports { parent_module_index: 0 subnode_to_ports { child_subnode: 4 } })")});
        return store;
    }

    // Modules are numbered as listed: T is 0, E 1, B 2 and M 3. Subnode 2 of B is the port in of
    // its m; seen from T, the same port is subnode 4.
    const MODULES m_design{
        {{"T", {{"e", "E"}, {"b", "B"}}}, {"E"}, {"B", {{"m", "M"}}, {"p", "q"}}, {"M", {}, {"in"}}}};
};

TEST_F(PortMaps, AnswersAlikeWhenBuiltAndWhenRead) {
    const STORE built = filled();
    const STORE copy = create();
    ASSERT_TRUE(read_into(*copy, written(*built)));
    for (const UTIL::IPORTMAPS* store : {built.get(), copy.get()}) {
        EXPECT_EQ(store->get_portmap_index(m_design.symbol("T")), 0U);
        EXPECT_EQ(store->get_portmap_index(m_design.table()->lookup("new")), 1U);
        // A default-made symbol gets index 1 here, the same as the name new.
        EXPECT_EQ(store->get_portmap_index(UTIL::SYM()), 1U);
        EXPECT_EQ(store->get_portmap_index(m_design.symbol("B")), UTIL::IPORTMAPS::PORTMAP_INDEX_INVALID);

        const UTIL::IPORTMAP& map = store->get_portmap(1);
        // Of the two entries for subnode 2, the first answers. Subnode 4 is mapped under module 0
        // and not 2, and module 1 has no mapping, so both of those lookups give null.
        EXPECT_THAT(map.get_parent_ports(2, 2)->ports(), ElementsAre(0, 1));
        EXPECT_EQ(map.get_parent_ports(2, 4), nullptr);
        EXPECT_EQ(map.get_parent_ports(1, 2), nullptr);
        EXPECT_THROW(store->get_portmap(2), std::out_of_range);
    }
}

TEST_F(PortMaps, Prints) {
    EXPECT_EQ(printed_in_mode(*filled(), UTIL::PRINT_STATISTICS), "PORTMAPS_STATISTICS {\n}\n");
    EXPECT_EQ(printed(*filled()),
              "PORTMAPS {\n   specifications = {\n"
              "      specs {\n        name: \"T\"\n      }\n      specs {\n        name: \"new\"\n      }\n   }\n"
              "   portmaps = {\n      [B] {\n         [2:B:/m:in] --> { p:0 q:1 } \n"
              "         [2:B:/m:in] --> { <ERROR UNKNOWN PORT>:2 <ERROR UNKNOWN PORT>:-1 } \n      }\n"
              "      [T] {\n         [4:/b/m:in] --> { } \n      }\n   }\n}\n");
}

TEST_F(PortMaps, RefusesWhatDoesNotFit) {
    expect_failed_writes_reported(*filled());
    EXPECT_FALSE(read_into(*create(), ""));
    // The counts match, one specification and one portmap, but module 4 is past the last index, 3.
    EXPECT_FALSE(read_into(*create(), record<PB::PORTMAPS>(R"(specifications { specs {} }
        portmaps { module_to_subnode_to_ports { parent_module_index: 4 } })")));
    EXPECT_FALSE(read_into(*create(), record<PB::PORTMAPS>("portmaps {}")));
    // Here the counts match too, and the repeated name T is what gets the record refused.
    EXPECT_FALSE(read_into(*create(), record<PB::PORTMAPS>("specifications { specs { name: 'T' } specs { name: 'T' } } "
                                                           "portmaps {} portmaps {}")));
    EXPECT_INTERNAL_ERROR(filled()->set_specifications(filled()->get_specifications()), "p.second");
}

TEST_F(PortMaps, SpecifiesThePathPortsOfMuxesInsideBlocksThatHaveAny) {
    const auto blocks = util_create_tlblocks_builder();
    blocks->set_hierarchy(m_design.hierarchy());
    blocks->add_mux_module(m_design.index("M"), 1);
    blocks->add_uid(m_design.index("E"), m_design.node("/e"), {});
    blocks->add_uid(m_design.index("B"), m_design.node("/b"), {});
    blocks->seal();

    UTIL::SYMBOL_FILE symbols;
    symbols.set_internal_const(m_design.table());
    const auto muxes = util_create_mux_descriptions();
    muxes->set_symbol_file(&symbols);
    muxes->set(parsed<PB::MUX_DESCRIPTIONS>(R"(
        mux_descriptions { is_template: false name: "<UNKNOWN_MUX>" }
        mux_descriptions { is_template: true name: "M" mux_ipaths { in: 1 out: 4 } mux_ipaths { in: 0 out: 4 }
                           mux_ipaths { in: 2 out: 3 is_hipi_path: true } })"));

    PB::PORTMAPS_SPECIFICATIONS specifications;
    // B becomes a parent because its block holds the mux M, while E holds none and is left out.
    // The ends 1, 4, 0 and 4 of M's first two paths give the sorted list 0, 1, 4, and the hipi
    // path from 2 to 3 adds nothing.
    util_build_mux_portmap_specifications(*blocks, *muxes, specifications);
    EXPECT_EQ(specifications.DebugString(), parsed<PB::PORTMAPS_SPECIFICATIONS>(R"(
        parents { parent_module_indexes: 2 }
        children { mports { module_index: 3 port_index: [0, 1, 4] } }
        specs { name: "mux_ports_to_top_level_ip_ports" parents_index: 0 children_index: 0 })")
                                                .DebugString());
}

}  // namespace
}  // namespace TESTING
