/*
 * Checks the files that NETLIST_WRITER makes by reading single records back from them: the
 * numbering of placed occurrences, the edges stored between ports, and the names it refuses. The
 * files are streams of protobuf messages, each behind its length, so record_at() can pick one by
 * its position.
 */
#include "netlist_writer.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <google/protobuf/io/coded_stream.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

// Positions count from 0. The stream gives no way to skip ahead, so the loop reads position + 1
// records and keeps the bytes of the last. The caller must name the type stored there.
template <class MESSAGE>
MESSAGE record_at(const std::string& file, int position) {
    google::protobuf::io::CodedInputStream in(reinterpret_cast<const std::uint8_t*>(file.data()),
                                              static_cast<int>(file.size()));
    std::string bytes;
    for (int length = 0; position >= 0; --position) {
        EXPECT_TRUE(in.ReadVarintSizeAsInt(&length) && in.ReadString(&bytes, length));
    }
    MESSAGE message;
    EXPECT_TRUE(message.ParseFromString(bytes));
    return message;
}

TEST(NetlistWriter, PlacesOccurrencesByTheirHierarchyNodes) {
    NETLIST_WRITER rtl;
    rtl.module("top").add("a", "pair").add("b", "pair");
    rtl.module("pair").input("p").add("x", "leaf").add("y", "leaf");
    rtl.module("leaf").input("i").output("o");
    for (const char* path : {"a", "a/y", "b", "b/y"}) rtl.place(path, placement(0, 0));

    // A leaf takes 3 nodes and a pair 8. The top's record follows a symbol file of one name and the header.
    const auto top = record_at<PB::ZORD_MODULE>(rtl.annotations(), 3);
    std::vector<std::int64_t> nodes;
    for (const auto& entry : top.flat_instance_nodes()) nodes.push_back(entry.node());
    // Within a module, instances are numbered before ports. With a at 1, its x takes 2 to 4, y
    // takes 5 to 7 and the port p takes 8, so b starts at 9 and its y at 13.
    EXPECT_THAT(nodes, ElementsAre(1, 5, 9, 13));
}

TEST(NetlistWriter, StoresAnEdgeFromEachDriverToEachLoad) {
    NETLIST_WRITER blc;
    blc.module("top").input("in").output("out").output("copy").connect("copy", "in");
    blc.module("top").add("a", "leaf", {{"i", "in"}, {"o", "n"}}).add("b", "leaf", {{"i", "n"}, {"o", "out"}});
    blc.module("leaf").input("i").output("o");

    // Before the top's body come the string table, two headers and two definitions.
    auto body = record_at<PB::H2V::MODULE_BODY>(blc.graph(NETLIST_WRITER::FANOUT::STORED), 5);
    // Nets and instances are dropped so that the text compared below holds just the edges.
    body.clear_nets();
    body.clear_instances();
    EXPECT_EQ(body.ShortDebugString(),
              "module_index: 0 "
              "p2p_edges { src_p_index: 0 dst_p_index: 2 } "
              "p2pr_edges { src_p_index: 0 dst_i_index: 0 dst_p_index: 0 } "
              "pr2p_edges { src_i_index: 1 src_p_index: 1 dst_p_index: 1 } "
              "pr2pr_edges { src_i_index: 0 src_p_index: 1 dst_i_index: 1 dst_p_index: 0 }");
}

TEST(NetlistWriter, RefusesNamesThatMeanNothing) {
    using MISTAKE = void (*)(NETLIST_WRITER&);
    // In order: an unknown module, an instance name used twice, an unknown port, a module that
    // contains its own parent, and a path through a leaf.
    const MISTAKE mistakes[] = {
        [](NETLIST_WRITER& rtl) { rtl.module("top").add("b", "missing"); },
        [](NETLIST_WRITER& rtl) { rtl.module("top").add("a", "leaf"); },
        [](NETLIST_WRITER& rtl) {
            rtl.module("top").add("b", "leaf", {{"missing", "n"}});
        },
        [](NETLIST_WRITER& rtl) { rtl.module("leaf").add("b", "top"); },
        [](NETLIST_WRITER& rtl) { rtl.place("a/a", placement(0, 0)); },
    };
    for (const MISTAKE mistake : mistakes) {
        NETLIST_WRITER rtl;
        rtl.module("top").add("a", "leaf");
        rtl.module("leaf").input("i");
        rtl.place("a", placement(0, 0));
        // The netlist must be writable before the mistake, so that the exception can only stem
        // from it. It may come from the call itself or from the writing that follows.
        EXPECT_NO_THROW(write_device(rtl, rtl));
        EXPECT_THROW((mistake(rtl), write_device(rtl, rtl)), std::invalid_argument);
    }
}

}  // namespace
