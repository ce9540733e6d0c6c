/*
 * Checks the map between GIDs and nodes: built from adds and aliases, sealed, written as a header
 * with one record for each cell, and read back in both formats. The fixture's grid has 3 by 1 by 1
 * cells, so a complete map has three records. A GID leads to the node it was added with and to the
 * driver behind that node, while a node leads back to one GID. Most expectations are run on the
 * built map and on its copy, since reading must restore the same answers.
 */
#include "util/util_nodemap64.h"

#include <absl/strings/str_format.h>

#include <trnvek/pb/nodemap.pb.h>

#include "support/gid_map.h"
#include "support/stores.h"
#include "util/util_aliases.h"

namespace TESTING {
namespace {

using ::testing::HasSubstr;
using UTIL::NODE;
using NODEMAP = std::unique_ptr<UTIL::INODEMAP_BUILDER>;
using NODES = std::pair<NODE, NODE>;

class NodeMap : public GID_MAP_TEST {
protected:
    // The maps must have the same dimensions as this GID builder, or adding to them fails.
    NodeMap() { m_builder->set_dimensions(3, 1, 1); }

    NODEMAP create() const {
        NODEMAP map = util_create_nodemap64();
        map->set_hierarchy(m_design.hierarchy());
        map->set_gid_builder(m_builder.get());
        return map;
    }

    // The order matters: dimensions before adds, and sealing last, because a sealed map takes no
    // more adds and an unsealed one answers no lookups.
    NODEMAP build(const std::vector<std::pair<std::string, NODE>>& nodes,
                  const std::vector<NODES>& aliases_and_drivers = {}) const {
        NODEMAP map = create();
        map->set_dimensions(3, 1, 1);
        for (const auto& [text, node] : nodes) map->add(gid(text), node);
        const auto aliases = util_create_aliases_builder();
        for (const auto& [alias, driver] : aliases_and_drivers) {
            // Drivers and aliases that occur in several pairs are simply entered again.
            aliases->add_driver(driver, nullptr);
            aliases->add_alias(alias, nullptr);
            aliases->add_alias_to_driver(alias, driver);
        }
        map->apply_aliases(*aliases);
        map->seal();
        return map;
    }

    // No dimensions are set here: they come from the header, and a map that already has some
    // refuses to read.
    NODEMAP read(const std::string& bytes, int format = PB_BIN) const {
        NODEMAP map = create();
        EXPECT_TRUE(read_into(*map, bytes, format));
        return map;
    }

    bool reads(const std::string& bytes) const { return read_into(*create(), bytes); }
    uint64_t n_types() const { return m_builder->get_gid_types()->get_n_gid_types(); }

    // The first node is the one the GID was added with, the second its driver; both are the same
    // for a node that is no alias.
    static NODES nodes_of(const NODEMAP& map, const std::string& text) {
        NODES nodes;
        EXPECT_TRUE(map->get_nodes(&nodes.first, &nodes.second, gid(text))) << text;
        return nodes;
    }

    static std::string header(int format = PB_BIN) { return record<PB::UTIL::NODEMAP64>("nx: 3 ny: 1 nz: 1", format); }
    static std::string cell(const std::string& text, int format = PB_BIN) {
        return record<PB::UTIL::KEY_NODES64>(text, format);
    }
};

// Node 2 keeps its own GID although its alias 3 has a lower one. Node 4 was added with none and
// takes the lowest of nodes 5 and 6: LL in cell X0 comes before H4 in cell X2, so the cell counts
// before the type. The aliases themselves have no GID.
TEST_F(NodeMap, ADriverKeepsItsOwnGidOrTakesTheLowestOfItsAliases) {
    const NODEMAP built =
        build({{"H4:X2Y0Z0I0", 2}, {"H4:X0Y0Z0I9", 3}, {"H4:X2Y0Z0I1", 5}, {"LL:X0Y0Z0I0", 6}, {"H4:X0Y0Z0I0", 7}},
              {{3, 2}, {5, 4}, {6, 4}});
    const auto check = [&](const NODEMAP& map) {
        std::string gids;
        for (NODE node = 2; node <= 7; ++node) gids += printed(map->get_gid(node)) + ' ';
        EXPECT_EQ(gids, "H4:X2Y0Z0I0 GID_INVALID LL:X0Y0Z0I0 GID_INVALID GID_INVALID H4:X0Y0Z0I0 ");
        EXPECT_EQ(nodes_of(map, "H4:X0Y0Z0I9"), NODES(3, 2));
        EXPECT_EQ(nodes_of(map, "H4:X0Y0Z0I0"), NODES(7, 7));
        // The single-node lookup gives the driver: the GID was added with node 5, whose driver is
        // 4.
        EXPECT_EQ(map->get_node(gid("H4:X2Y0Z0I1")), 4U);
        // Three ways to be absent: a free index in a used cell, a cell without nodes, and a type
        // that the cell lacks.
        for (const char* absent : {"H4:X0Y0Z0I1", "H4:X1Y0Z0I0", "LL:X2Y0Z0I0"}) {
            EXPECT_EQ(map->get_node(gid(absent)), UTIL::INVALID_NODE) << absent;
        }
    };
    check(built);
    for (const int format : {PB_BIN, PB_TXT}) check(read(written(*built, format), format));
}

// Node 9 has the drivers 4, 3 and 2 in that order. Drivers 4 and 2 take the GID of node 9, while 3
// keeps its own. Node 3 is a driver too, yet a lookup of its GID names 4, the first driver of the
// net.
TEST_F(NodeMap, EveryDriverOfANetGetsAGidAndTheFirstStandsBehindThem) {
    const NODEMAP built = build({{"H4:X0Y0Z0I0", 9}, {"H4:X1Y0Z0I0", 3}}, {{9, 4}, {9, 3}, {9, 2}});
    for (const int format : {PB_BIN, PB_TXT}) {
        const NODEMAP copy = read(written(*built, format), format);
        for (const NODEMAP* map : {&built, &copy}) {
            EXPECT_EQ((*map)->get_gid(2), gid("H4:X0Y0Z0I0"));
            EXPECT_EQ((*map)->get_gid(3), gid("H4:X1Y0Z0I0"));
            EXPECT_EQ((*map)->get_gid(4), gid("H4:X0Y0Z0I0"));
            EXPECT_FALSE((*map)->get_gid(9).is_valid());
            EXPECT_EQ(nodes_of(*map, "H4:X1Y0Z0I0"), NODES(3, 4));
        }
    }
    // Only the keys of such nets have further nodes.
    EXPECT_EQ(written(*built), header() +
                                   cell("key_nodes { key: 0 cached_node: 9 driver_node: 4 } "
                                        "more_nodes { key: 0 cached_node: 9 driver_node: 3 } "
                                        "more_nodes { key: 0 cached_node: 9 driver_node: 2 }") +
                                   cell("key_nodes { key: 0 cached_node: 3 driver_node: 4 } "
                                        "more_nodes { key: 0 cached_node: 3 }") +
                                   cell(""));
}

TEST_F(NodeMap, AGidAddedTwiceNamesItsFirstNodeAndThatNodesDriver) {
    const NODEMAP built = build({{"H4:X0Y0Z0I0", 5}, {"H4:X0Y0Z0I0", 3}, {"H4:X0Y0Z0I0", 7}}, {{7, 8}});
    for (const int format : {PB_BIN, PB_TXT}) {
        const NODEMAP copy = read(written(*built, format), format);
        for (const NODEMAP* map : {&built, &copy}) {
            // Node 5 was added first and wins, although 3 is the lower number. Node 7 is an alias,
            // so its driver 8 carries the GID instead.
            EXPECT_EQ(nodes_of(*map, "H4:X0Y0Z0I0"), NODES(5, 5));
            for (const NODE node : {3, 5, 8}) EXPECT_EQ((*map)->get_gid(node), gid("H4:X0Y0Z0I0")) << node;
        }
    }
    EXPECT_EQ(written(*built), header() +
                                   cell("key_nodes { key: 0 cached_node: 5 } more_nodes { key: 0 cached_node: 3 } "
                                        "more_nodes { key: 0 cached_node: 7 driver_node: 8 }") +
                                   cell("") + cell(""));
}

TEST_F(NodeMap, NamesANodeByEachGidThatItWasAddedWith) {
    const NODEMAP built = build({{"H4:X1Y0Z0I0", 3}, {"LL:X0Y0Z0I2", 3}, {"H4:X1Y0Z0I0", 3}});
    for (const int format : {PB_BIN, PB_TXT}) {
        const NODEMAP copy = read(written(*built, format), format);
        for (const NODEMAP* map : {&built, &copy}) {
            // Of its two GIDs the node reports the lower, the one in cell X0, although it was
            // added later.
            EXPECT_EQ((*map)->get_gid(3), gid("LL:X0Y0Z0I2"));
            EXPECT_EQ(nodes_of(*map, "H4:X1Y0Z0I0"), NODES(3, 3));
            EXPECT_EQ(nodes_of(*map, "LL:X0Y0Z0I2"), NODES(3, 3));
        }
    }
    // Within a cell the key is the type shifted left by 17 bits plus the index: LL is type 1 here,
    // so index 2 gives 0x20000 + 2. The repeated add leaves no second entry.
    EXPECT_EQ(written(*built), header() + cell("key_nodes { key: 0x20002 cached_node: 3 }") +
                                   cell("key_nodes { key: 0 cached_node: 3 }") + cell(""));
}

TEST_F(NodeMap, StoresOneRecordForEachCellWithAscendingKeys) {
    // Chosen for the edges: node 0 as a node and as a driver, which must be written and not taken
    // for a missing one, and a node that needs all 64 bits. Key 300 of H4 comes before 0x20000 of
    // LL although it was added later.
    const NODEMAP map = build({{"LL:X2Y0Z0I0", 2}, {"H4:X2Y0Z0I300", NODE{1} << 63}, {"H4:X0Y0Z0I1", 0}}, {{2, 0}});
    for (const int format : {PB_BIN, PB_TXT}) {
        const std::string expected = header(format) + cell("key_nodes { key: 1 cached_node: 0 }", format) +
                                     cell("", format) +
                                     cell(
                                         "key_nodes { key: 300 cached_node: 0x8000000000000000 }"
                                         "key_nodes { key: 0x20000 cached_node: 2 driver_node: 0 }",
                                         format);
        EXPECT_EQ(written(*map, format), expected);

        // No hierarchy has a node that large.
        const NODEMAP copy = util_create_nodemap64();
        copy->set_gid_builder(m_builder.get());
        std::istringstream in(expected);
        ASSERT_TRUE(copy->read(in, format));
        EXPECT_EQ(written(*copy, format), expected);
    }
    expect_failed_writes_reported(*map);
}

// The adds visit the cells in the order X0, X1, X0, X2, X0, X1, so no cell can be closed when the
// next one begins.
TEST_F(NodeMap, KeepsTheNodesOfACellThatTheAddsComeBackTo) {
    const NODEMAP map = build({{"H4:X0Y0Z0I0", 1},
                               {"H4:X1Y0Z0I0", 2},
                               {"H4:X0Y0Z0I1", 3},
                               {"H4:X2Y0Z0I0", 4},
                               {"H4:X0Y0Z0I2", 5},
                               {"H4:X1Y0Z0I1", 6}});
    EXPECT_EQ(written(*map), header() +
                                 cell("key_nodes { key: 0 cached_node: 1 } key_nodes { key: 1 cached_node: 3 } "
                                      "key_nodes { key: 2 cached_node: 5 }") +
                                 cell("key_nodes { key: 0 cached_node: 2 } key_nodes { key: 1 cached_node: 6 }") +
                                 cell("key_nodes { key: 0 cached_node: 4 }"));
}

TEST_F(NodeMap, OrdersTheNodesOfACellByKeyAndThoseOfOneKeyAsTheyCame) {
    // Four runs of ascending keys, which meet again at keys 0 and 2.
    const NODEMAP map = build({{"H4:X0Y0Z0I2", 1},
                               {"H4:X0Y0Z0I0", 2},
                               {"H4:X0Y0Z0I2", 3},
                               {"H4:X0Y0Z0I1", 4},
                               {"LL:X0Y0Z0I0", 5},
                               {"H4:X0Y0Z0I0", 6},
                               {"H4:X0Y0Z0I2", 7}});
    // Key 2 was added with nodes 1, 3 and 7: node 1 stands in key_nodes, the others follow in
    // more_nodes in the order of their adds. Both lists ascend by key.
    EXPECT_EQ(written(*map), header() +
                                 cell("key_nodes { key: 0 cached_node: 2 } key_nodes { key: 1 cached_node: 4 } "
                                      "key_nodes { key: 2 cached_node: 1 } key_nodes { key: 0x20000 cached_node: 5 } "
                                      "more_nodes { key: 0 cached_node: 6 } more_nodes { key: 2 cached_node: 3 } "
                                      "more_nodes { key: 2 cached_node: 7 }") +
                                 cell("") + cell(""));
}

TEST_F(NodeMap, ReadsKeysInAnyOrderButRefusesWhatLies) {
    const std::string two_cells = header() + cell("") + cell("");
    const std::string two = "key_nodes { key: 2 cached_node: 7 }";
    const std::string one = "key_nodes { key: 1 cached_node: 8 driver_node: 6 }";
    // Key 2 stands before key 1 in this record, an order that the writer doesn't produce but the
    // reader accepts.
    EXPECT_EQ(nodes_of(read(two_cells + cell(two + one)), "H4:X2Y0Z0I1"), NODES(8, 6));

    const std::string bad_cells[] = {
        two + one + two,                                        // a key twice
        one + one,                                              // a key twice in order
        "key_nodes { key: 0x400000000 cached_node: 1 }" + one,  // a key too large for a GID
        one + "more_nodes { key: 2 cached_node: 3 }",           // a further node of a key that is not there
        "key_nodes { key: 0x" + absl::StrFormat("%x", n_types() << 17) + " cached_node: 1 }",  // a type past the list
    };
    EXPECT_FALSE(reads(""));
    // This header has three cells as well, but laid out along the other axis, so comparing the
    // number of cells wouldn't be enough.
    EXPECT_FALSE(reads(record<PB::UTIL::NODEMAP64>("nx: 1 ny: 3 nz: 1")));
    // The header promises three cells and just two records follow.
    EXPECT_FALSE(reads(two_cells));
    for (const std::string& bad : bad_cells) EXPECT_FALSE(reads(two_cells + cell(bad))) << bad;
    // The highest type in the list is still accepted, which puts the limit exactly between this
    // key and the last bad one.
    EXPECT_TRUE(reads(
        two_cells + cell("key_nodes { key: 0x" + absl::StrFormat("%x", (n_types() - 1) << 17) + " cached_node: 1 }")));
}

TEST_F(NodeMap, MustBeUsedInOrder) {
    const UTIL::GID64 first = gid("H4:X0Y0Z0I0");
    const NODEMAP map = create();
    EXPECT_INTERNAL_ERROR(written(*map), "m_nx != (uint32_t) -1");
    // The wrong dimensions are reported by the time of the first add, and the right ones can still
    // be set afterwards.
    EXPECT_INTERNAL_ERROR((map->set_dimensions(1, 3, 1), map->add(first, 2)), "not those of the GID map");
    map->set_dimensions(3, 1, 1);
    EXPECT_INTERNAL_ERROR(read_into(*map, header()), "m_nx == (uint32_t) -1");
    map->add(first, 2);
    // The cell stands from bit 34 upwards, and 3 is past the last of the cells 0 to 2. The next
    // line does the same with the first type past the list.
    EXPECT_THROW(map->add(UTIL::GID64(uint64_t{3} << 34), 3), std::out_of_range);
    EXPECT_THROW(map->add(UTIL::GID64(n_types() << 17), 3), std::out_of_range);
    EXPECT_INTERNAL_ERROR(map->add(UTIL::GID64(), 3), "value != GID64::VALUE_INVALID");
    // Lookups and writing need the sealed map.
    EXPECT_INTERNAL_ERROR(map->get_gid(2), " m_seal");
    EXPECT_INTERNAL_ERROR(map->get_node(first), " m_seal");
    EXPECT_INTERNAL_ERROR(written(*map), " m_seal");

    map->seal();
    EXPECT_EQ(map->get_node(first), 2U);
    EXPECT_INTERNAL_ERROR(map->add(first, 3), "!m_seal");
    // An invalid GID is an error, unlike a valid one that is absent, which gives INVALID_NODE.
    EXPECT_INTERNAL_ERROR(map->get_node(UTIL::GID64()), "value != GID64::VALUE_INVALID");
}

TEST_F(NodeMap, TakesAGidOfATypeThatTheBuilderGainsAfterItsCellWasEntered) {
    const NODEMAP map = create();
    map->set_dimensions(3, 1, 1);
    map->add(gid("H4:X0Y0Z0I0"), 2);
    // Computed before the builder gains the type: n_types() grows with it, and the shift would
    // then name a type past the list again.
    const UTIL::GID64 later(n_types() << 17);
    m_builder->add_global_gid_types({{symbol("w"), 2}});
    // The first add has already entered cell X0, so the list of types must be consulted anew and
    // not as it was then.
    map->add(later, 3);
    map->seal();
    EXPECT_EQ(map->get_node(later), 3U);
}

TEST_F(NodeMap, PrintsInEachMode) {
    // Node 6 is an alias of 2 and 3. Both drivers print with a star because their GID comes from
    // the alias; node 7 was added with its own and has none.
    const NODEMAP map = build({{"LL:X1Y0Z0I0", 6}, {"H4:X0Y0Z0I1", 7}}, {{6, 2}, {6, 3}});
    const std::string dimensions = " {\n   m_nx = 3\n   m_ny = 1\n   m_nz = 1\n";
    EXPECT_EQ(printed_in_mode(*map, UTIL::PRINT_STATISTICS), "INODEMAP_STATISTICS" + dimensions + "}");
    EXPECT_EQ(printed(*map), "INODEMAP" + dimensions + "   m_node_to_gid = (3)m_xyz_to_cnode_index = }");
    EXPECT_EQ(printed_in_mode(*map, UTIL::PRINT_FULL), "INODEMAP" + dimensions + R"(   m_node_to_gid = (3){
      [2:/a:p]->LL:X1Y0Z0I0*
      [3:/a:q]->LL:X1Y0Z0I0*
      [7::x]->H4:X0Y0Z0I1
   }
   m_xyz_to_cnode_index = {
      ->[cached = 7::x],[driver = 7::x]
      ->[cached = 6::w],[driver = 2:/a:p]
   }})");

    std::vector<std::pair<std::string, NODE>> nodes;
    for (NODE node = 1; node <= 40; ++node) nodes.emplace_back("LL:X0Y0Z0I" + std::to_string(node), node);
    // The detailed mode breaks off after I34 and marks the rest with dots, while the full mode
    // goes on to I40.
    EXPECT_THAT(printed_in_mode(*build(nodes), UTIL::PRINT_DETAILED), HasSubstr("I34\n      ...\n   }\n"));
    EXPECT_THAT(printed_in_mode(*build(nodes), UTIL::PRINT_FULL), HasSubstr("I40\n   }\n"));
}

}  // namespace
}  // namespace TESTING
