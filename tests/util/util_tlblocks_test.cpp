/*
 * Checks the store that records which modules of a design are blocks, where their instances lie
 * and which muxes they contain. A store is filled through the add calls and then sealed, which
 * orders the data and numbers the muxes. Queries such as get_mux_index() and writing need the
 * seal, and adding a uid is refused after it. Most tests share one small design, whose node
 * numbers appear literally in the expected texts.
 */
#include "util/util_tlblocks.h"

#include "support/expectations.h"
#include "support/modules.h"
#include "support/stores.h"

namespace TESTING {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;
using STORE = std::unique_ptr<UTIL::ITLBLOCKS_BUILDER>;

/// The blocks A, E and B, where E has no mux, A occurs twice, and the mux N holds the mux M.
class TlBlocks : public ::testing::Test {
protected:
    TlBlocks() { m_symbols.set_internal(m_design.table()); }

    STORE create() {
        STORE store = util_create_tlblocks_builder();
        store->set_hierarchy(m_design.hierarchy());
        store->set_symbol_file(&m_symbols);
        return store;
    }

    void place(const STORE& store, const std::string& module, const std::string& path) {
        store->add_uid(index(module), node(path), symbol("uid" + path));
    }

    // B comes before A, /a1 before /a0 and path 1 before path 0, so the results show what sealing
    // puts in order. The store stays open for tests that add more.
    STORE filled() {
        STORE store = create();
        place(store, "B", "/b");
        store->add_mux_module(index("M"), 7);
        store->add_subpath(index("M"), {symbol("first"), symbol("lo")});
        store->add_settings(index("M"), 1, {{0, symbol("in1")}});
        store->add_settings(index("M"), 0, {{0, symbol("in0")}});
        store->add_mux_module(index("N"), 2);
        place(store, "A", "/a1");
        place(store, "A", "/a0");
        place(store, "E", "/e");
        return store;
    }

    STORE sealed() {
        STORE store = filled();
        store->seal();
        return store;
    }

    UTIL::MODULE_INDEX index(const std::string& module) const { return m_design.index(module); }
    UTIL::NODE node(const std::string& path) const { return m_design.node(path); }
    UTIL::SYM symbol(const std::string& name) const { return m_design.symbol(name); }

    // Modules are numbered as listed: T is 0, A is 1, M is 6. Nodes count in preorder, with the
    // ports of a module behind its instances. A thus spans 13 nodes, with /m at 2, the port of /m
    // at 3 and its own port at 12. That puts /a0 at 1, /w at 14, /a1 at 15 and /b at 30. Changing
    // the list shifts the numbers that the tests expect.
    const MODULES m_design{{{"T", {{"a0", "A"}, {"w", "W"}, {"a1", "A"}, {"e", "E"}, {"b", "B"}}, {"p"}},
                            {"A", {{"w0", "W"}, {"m", "M"}, {"w1", "W"}, {"g", "G"}, {"w2", "W"}}, {"p"}},
                            {"E", {{"w", "W"}}},
                            {"B", {{"m", "M"}}},
                            {"G", {{"w", "W"}, {"n", "N"}}},
                            {"N", {{"m", "M"}}, {"p"}},
                            {"M", {}, {"p"}},
                            {"W"}}};
    UTIL::SYMBOL_FILE m_symbols;
};

TEST_F(TlBlocks, NumbersTheMuxesOfEachBlockInPreorder) {
    const STORE store = sealed();
    std::vector<std::string> attributes;
    // i counts the muxes of all blocks, in the order A, E, B, while get_tlattribute_index() counts
    // within one block. The mux of B therefore has i = 3 but index 0 in its block.
    for (int i = 0; i < store->get_n_tlattributes(); ++i) {
        const UTIL::ITLATTRIBUTE* attribute = store->get_tlattribute(i);
        const UTIL::ITLBLOCK& block =
            store->get_tlblock(store->get_tlblock_index(attribute->get_path()->get_base_module_index()));
        EXPECT_EQ(attribute->get_tlblocks_index(), static_cast<uint32_t>(i));
        EXPECT_EQ(&block.get_tlattribute(attribute->get_tlattribute_index()), attribute);
        EXPECT_EQ(block.get_tlattribute_index(attribute->get_subnode()), attribute->get_tlattribute_index());
        attributes.push_back(printed(*attribute) + std::to_string(attribute->get_mux_index()));
    }
    EXPECT_THAT(attributes, ElementsAre("[2:/m]7", "[7:/g/n]2", "[8:/g/n/m]7", "[1:/m]7"));
    // E has a uid and so is a block, though one without muxes. G lies inside A but has no uid, so
    // looking it up as a block throws.
    EXPECT_FALSE(store->get_tlblock(store->get_tlblock_index(index("E"))).has_tlattributes());

    EXPECT_THROW(store->get_tlattribute(4), std::out_of_range);
    EXPECT_THROW(store->get_tlblock(0).get_tlattribute(3), std::out_of_range);
    EXPECT_THROW(store->get_tlblock_index(index("G")), std::out_of_range);
    // The block itself, a module that is no mux, the port of a mux, and a node beyond the block.
    for (const UTIL::NODE subnode : {0, 1, 3, 99}) {
        EXPECT_THROW(store->get_tlblock(0).get_tlattribute_index(subnode), std::out_of_range) << subnode;
    }
}

TEST_F(TlBlocks, FindsTheInstanceAndTheMuxAroundANode) {
    const STORE store = sealed();
    // The port is node 27, the last one of /a1, which covers 15 to 27. /w at 14 lies in the gap
    // between /a0 and /a1 and gives INVALID_NODE.
    EXPECT_EQ(store->get_tlinstance_node(node("/a1:p")), node("/a1"));
    EXPECT_EQ(store->get_tlinstance_node(node("/w")), UTIL::INVALID_NODE);
    // Cut to 32 bits this would be node 15 again, so the high bits must not be dropped.
    EXPECT_INTERNAL_ERROR(store->get_tlinstance_node(node("/a1") + (1ULL << 32)), "i != IRANGE::SEGMENT_INDEX_INVALID");

    const std::unique_ptr<UTIL::ITLBLOCKS::ITLSPLITTER> splitter(store->create_splitter());
    // The getters answer for the node set here. It lies 8 behind /a1, which makes it attribute 2,
    // the same one that /a0/g/n/m has.
    ASSERT_TRUE(splitter->set_node(node("/a1/g/n/m")));
    EXPECT_EQ(splitter->get_node(), node("/a1/g/n/m"));
    EXPECT_EQ(splitter->get_uid(), symbol("uid/a1"));
    EXPECT_EQ(splitter->get_tlattribute(), store->get_tlattribute(2));
    EXPECT_THAT(splitter->get_subattributes()->get_subattribute(0).get_subpath(),
                ElementsAre(symbol("first"), symbol("lo")));
    // A node inside a block that is no mux throws, whereas a node outside the blocks is an
    // internal error.
    EXPECT_THROW(splitter->set_node(node("/a1/g")), std::out_of_range);
    EXPECT_INTERNAL_ERROR(splitter->set_node(node("/w")), "i != IRANGE::SEGMENT_INDEX_UNDEFINED");
}

TEST_F(TlBlocks, OrdersSettingsByPath) {
    const STORE store = filled();
    // T gets a path 1 without a path 0. Sealing accepts that, but get_settings() then throws.
    store->add_settings(index("T"), 1, {});
    store->seal();
    EXPECT_THAT(store->get_settings(index("M")),
                ElementsAre(ElementsAre(Pair(0, symbol("in0"))), ElementsAre(Pair(0, symbol("in1")))));
    EXPECT_THROW(store->get_settings(index("T")), std::out_of_range);
}

TEST_F(TlBlocks, Prints) {
    const STORE store = create();
    place(store, "B", "/b");
    store->add_mux_module(index("M"), 7);
    store->seal();
    EXPECT_EQ(printed(*store),
              "TLBLOCKS {\n   mux modules = { \n      M\n   }\n"
              "   m_tlblocks = {\n      [0] = TLBLOCK {\n         m_module_index = 3 (B)\n"
              "         m_tlattributes = {\n            [0] = [1:/m]\n         }\n"
              "         m_subnode_to_tlattribute_index = {\n            1->0 \n         }\n      }\n   }\n"
              "   m_node_to_uid = {\n      [30:/b] = uid/b\n   }\n}\n");
    // The first number counts modules and the second counts instances, so A adds 1 to the one and
    // 2 to the other.
    EXPECT_EQ(printed_in_mode(*sealed(), UTIL::PRINT_STATISTICS),
              "TLBLOCKS_STATISTICS {\n   num tlblocks (hierarchical size) = 3\n   num uids (flattened size)  = 4\n}");
    EXPECT_EQ(printed_in_mode(*sealed()->get_tlattribute(3), UTIL::PRINT_FULL),
              R"([1:/m], mux_index = 7, module_index = 6, tlblocks_index = 3
SUBATTRIBUTES {
   [0] = SUBATTRIBUTE {m_subpath = first/lo}
}
PATH[0] {
   subattribute_index = 0 setting = in0
}
PATH[1] {
   subattribute_index = 0 setting = in1
})");
}

TEST_F(TlBlocks, WritesItsModulesInAscendingOrderAndReadsThemBack) {
    const STORE store = sealed();
    EXPECT_THAT(written(*store, PB_TXT),
                has_in_order({"module_index: 1", "module_index: 2", "module_index: 3", "module_index: 5"}));
    expect_failed_writes_reported(*store);
    written(m_symbols);
    for (const int format : {PB_BIN, PB_TXT}) {
        const STORE copy = create();
        ASSERT_TRUE(read_into(*copy, written(*store, format), format));
        EXPECT_EQ(printed_in_mode(*copy, UTIL::PRINT_FULL), printed_in_mode(*store, UTIL::PRINT_FULL));
        EXPECT_EQ(written(*copy), written(*store));
    }
}

TEST_F(TlBlocks, KeepsTheModuleOfARecordThatHasOnlySubpathsOrSettings) {
    STORE store = create();
    store->add_subpath(index("N"), {symbol("lone")});
    store->add_settings(index("W"), 0, {{0, symbol("in0")}});
    store->seal();
    // The array is indexed by the format below, so its order has to follow the values of PB_BIN
    // and PB_TXT.
    const std::string stored[] = {written(*store, PB_BIN), written(*store, PB_TXT)};
    written(m_symbols);
    for (const int format : {PB_BIN, PB_TXT}) {
        const STORE copy = create();
        ASSERT_TRUE(read_into(*copy, stored[format], format));
        EXPECT_EQ(copy->get_subpaths(index("N")), store->get_subpaths(index("N")));
        EXPECT_EQ(copy->get_settings(index("W")), store->get_settings(index("W")));
        EXPECT_TRUE(copy->get_subpaths(index("T")).empty() && copy->get_settings(index("T")).empty());
        EXPECT_EQ(written(*copy), written(*store));
    }
}

TEST_F(TlBlocks, RefusesRecordsThatDoNotFitTheHierarchy) {
    written(*sealed());
    written(m_symbols);
    const auto reads = [&](const std::string& second_module) {
        return read_into(*create(), record<PB::TLBLOCKS>("n_modules: 2") +
                                        record<PB::TLBLOCKS_MODULE>("module_index: 1 uids { node: 1 }") +
                                        record<PB::TLBLOCKS_MODULE>(second_module));
    };
    // This pair is accepted, so the refusals below are due to the second record.
    EXPECT_TRUE(reads("module_index: 3 uids { node: 30 }"));
    // Modules run from 0 to 7, so 8 is one too many. Node 31 is the mux in /b and not a B,
    // 4294967326 is 30 plus 2 to the power of 32, module 1 comes twice, and node 6 is /a0/g, which
    // lies inside the A at node 1.
    for (const char* text :
         {"module_index: 8 mux_index: 0", "module_index: -1 mux_index: 0", "module_index: 3 uids { node: 31 }",
          "module_index: 3 uids { node: -1 }", "module_index: 3 uids { node: 4294967326 }",
          "module_index: 1 uids { node: 1 }", "module_index: 4 uids { node: 6 }"}) {
        EXPECT_FALSE(reads(text)) << text;
    }
    EXPECT_FALSE(read_into(*create(), record<PB::TLBLOCKS>("n_modules: 4000000000")));
}

TEST_F(TlBlocks, RefusesMisuse) {
    const STORE store = filled();
    EXPECT_INTERNAL_ERROR(store->add_mux_module(index("M"), 0), "p.second");
    EXPECT_INTERNAL_ERROR(place(store, "A", "/a0"), "p.second");
    EXPECT_INTERNAL_ERROR(store->get_mux_index(0), " m_seal");
    EXPECT_INTERNAL_ERROR(written(*store), " m_seal");
    EXPECT_INTERNAL_ERROR(place(sealed(), "W", "/w"), "!m_seal");
    // This call succeeds, as the overlap of node 6 with /a0, which covers 1 to 13, is found only
    // when sealing.
    place(store, "G", "/a0/g");
    EXPECT_INTERNAL_ERROR(store->seal(), "Overlapping segments");
}

TEST(TlBlocksOfADeepDesign, NeedNoMemoryForMuxesThatNobodyAsksFor) {
    std::vector<MODULES::MODULE> modules;
    for (int level = 0; level < 29; ++level) {
        const std::string inner = std::to_string(level + 1);
        modules.push_back({std::to_string(level), {{"l", inner}, {"r", inner}}});
    }
    modules.push_back({"29"});
    const MODULES design(modules);
    const STORE store = util_create_tlblocks_builder();
    store->set_hierarchy(design.hierarchy());
    store->add_mux_module(29, 0);
    store->add_uid(1, design.node("/r"), design.symbol("uid"));
    store->seal();
    // From module 1 to module 29 there are 28 levels with two choices each, hence 2 to the power
    // of 28 muxes. An 8-byte pointer to each would alone take 2 GiB, so a mux has to be worked out
    // on request.
    ASSERT_EQ(store->get_n_tlattributes(), 1 << 28);
    // 5 is 101 in binary. With l as 0 and r as 1, the path ends in r, l, r.
    EXPECT_THAT(printed(*store->get_tlattribute(5)), HasSubstr("/l/l/r/l/r]"));
}

}  // namespace
}  // namespace TESTING
