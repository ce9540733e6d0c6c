/*
 * Guards the stored format of the protobuf schemas. One test builds messages from text through the
 * generated descriptor pool and compares their serialized bytes with a fixed table, so a changed
 * field number, type, enum value or packing shows up. The other compares the imports of each
 * listed schema file, in order, with a second table. Both look types and files up by name, so the
 * schemas must be registered in the test program.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

namespace {

namespace protobuf = google::protobuf;

/// A record in text form and the bytes that files hold for it.
struct RECORD {
    // Full name with package and outer messages, as the descriptor pool knows it. Nested types
    // follow their parent after a dot, as in PB.MUX_DESCRIPTION.IPATH.
    std::string type;
    std::string text;
    // Fields come in the order of their numbers, not of the text. For level: PRIM_MUX is_routing:
    // true, the flag is the pair 0x10 0x01, field 2, and precedes the level in field 11.
    std::vector<std::uint8_t> bytes;
};

// A negative int32 takes ten bytes, the largest uint32 five.
#define MINUS_ONE 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01
// Seven bits go into each byte, low bits first, so four full bytes carry 28 of the 32 ones and the
// last byte, 0x0F, carries the other four.
#define ALL_ONES 0xFF, 0xFF, 0xFF, 0xFF, 0x0F

// The entries pin more than field numbers. A value of 0 that was set is still written, as in 0x08
// 0x00, so presence is kept. Repeated numbers are not packed: port_index 1 and 2 give 0x10 0x01
// 0x10 0x02, with the tag repeated. The extensions use two-byte tags: 0xC2 0x3E is 8002, which is
// field 1000 with a length-delimited value, and 0xCA 0x3E is field 1001.
const RECORD RECORDS[] = {
    {"PB.SYMBOL", "value: 0", {0x08, 0x00}},
    {"PB.SYMBOL", "value: 4294967295", {0x08, ALL_ONES}},
    {"PB.SYMBOL_TEST", "symbol_table {} symbol0 {} symbol1 {}", {0x0A, 0x00, 0x12, 0x00, 0x1A, 0x00}},
    {"PB.MUX_DESCRIPTIONS",
     "mux_descriptions { is_template: false name: '<UNKNOWN_MUX>' }",
     {0x0A, 0x11, 0x08, 0x00, 0x12, 0x0D, '<', 'U', 'N', 'K', 'N', 'O', 'W', 'N', '_', 'M', 'U', 'X', '>'}},
    {"PB.MUX_DESCRIPTION",
     "is_template: true name: '' hipi_mux_type: HIPI_LATCH subpaths {} settings { path_index: 1 }",
     {0x08, 0x01, 0x12, 0x00, 0x38, 0x14, 0x4A, 0x00, 0x52, 0x02, 0x08, 0x01}},
    {"PB.MUX_DESCRIPTION.IPATH", "in: -1 out: 2", {0x08, MINUS_ONE, 0x10, 0x02}},
    {"PB.GID_TYPE",
     "gclass: GLOBAL name { value: 5 } length: -1",
     {0x08, 0x00, 0x12, 0x02, 0x08, 0x05, 0x18, MINUS_ONE}},
    {"PB.GID_DIMENSION", "nx: 10 ny: 8 nz: 2", {0x08, 0x0A, 0x10, 0x08, 0x18, 0x02}},
    {"PB.UTIL.KEY_NODE64",
     "key: 4294967296 cached_node: 18446744073709551615 driver_node: 3",
     {0x08, 0x80, 0x80, 0x80, 0x80, 0x10, 0x10, MINUS_ONE, 0x18, 0x03}},
    {"PB.UTIL.EC_NODE",
     "subnode: 1 mux_index: 4294967295 edge_index: 2 edge_count: 0",
     {0x08, 0x01, 0x10, ALL_ONES, 0x18, 0x02, 0x20, 0x00}},
    {"PB.UTIL.EDGEMAP",
     "edges { node1: 1 node2: 2 } subedge_maps {}",
     {0x0A, 0x04, 0x08, 0x01, 0x10, 0x02, 0x12, 0x00}},
    {"PB.UTIL.PARTITIONS", "module_indexes: [0, 4294967295]", {0x08, 0x00, 0x08, ALL_ONES}},
    {"PB.MODULES", "n_modules: 0", {0x08, 0x00}},
    {"PB.MODULES.MPORT", "name {} direction: INPUT", {0x0A, 0x00, 0x10, 0x00}},
    {"PB.TLBLOCKS", "n_modules: 0", {0x08, 0x00}},
    {"PB.PORTMAPS.SPECIFICATIONS.CHILDREN", "mports { port_index: [1, 2] }", {0x12, 0x04, 0x10, 0x01, 0x10, 0x02}},
    {"PB.H2V.GRAPH_OBJ", "type: T_MODULE_DEFS count: 3", {0x08, 0x01, 0x38, 0x03}},
    {"PB.H2V.GRAPH_OBJ", "type: T_MODULE_BODIES count: 300", {0x08, 0x02, 0x38, 0xAC, 0x02}},
    {"PB.H2V.GRAPH_OBJ", "type: T_TERMINATOR terminator {}", {0x08, 0x04, 0x32, 0x00}},
    {"PB.H2V.INSTANCE.PORT_TO_NET", "port_index: 7 net_index: 4294967295", {0x08, 0x07, 0x10, ALL_ONES}},
    {"PB.ANNSS",
     "bounds { n_modules: 2 n_instances: 1 n_ports: 3 n_nets: 0 } annotations { type: ZORD }",
     {0x12, 0x08, 0x08, 0x02, 0x10, 0x01, 0x18, 0x03, 0x20, 0x00, 0x1A, 0x02, 0x08, 0x01}},
    {"PB.ANNS",
     "type: VEK [PB.ZORD.annotations] {} [PB.VEK.annotations] {}",
     {0x08, 0x02, 0xC2, 0x3E, 0x00, 0xCA, 0x3E, 0x00}},
    {"PB.NAMED_ANNSS", "annotations { type: ZORD }", {0x12, 0x02, 0x08, 0x01}},
    {"PB.NAMED_MODULE", "name: '' [PB.ZORD.NMODULE.module] {}", {0x0A, 0x00, 0xC2, 0x3E, 0x00}},
    {"PB.ZORD.MODULE", "level: PRIM_MUX is_routing: true", {0x10, 0x01, 0x58, 0x04}},
    {"PB.ZORD.INSTANCE", "wpo_x: -1", {0x08, MINUS_ONE}},
    {"PB.ZORD.INSTANCE", "phys_x: 1.5", {0x25, 0x00, 0x00, 0xC0, 0x3F}},
    {"PB.ZORD.APORT", "merge_type: MERGE", {0x38, 0x02}},
    {"PB.ZORD.NET", "direction: VBIDIR", {0x10, 0x06}},
    {"PB.VEK.MODULE", "z: 5", {0x08, 0x05}},
    {"PB.VEK.MODULE", "z: -1", {0x08, MINUS_ONE}},
    {"H2V.PB.NET",
     "name { name: 'a' index: 1 } ports: [3, 4]",
     {0x0A, 0x05, 0x0A, 0x01, 'a', 0x10, 0x01, 0x10, 0x03, 0x10, 0x04}},
};

TEST(Schemas, KeepTheBytesOfStoredRecords) {
    for (const RECORD& record : RECORDS) {
        SCOPED_TRACE(record.type + " { " + record.text + " }");
        const auto* type = protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(record.type);
        // A missing type ends the whole test here, because the next lines need the descriptor; a
        // mismatch of bytes lets the remaining records run.
        ASSERT_NE(type, nullptr);
        // New hands over ownership of the message, hence the unique_ptr, while the prototype stays
        // with the factory.
        const std::unique_ptr<protobuf::Message> message(
            protobuf::MessageFactory::generated_factory()->GetPrototype(type)->New());
        // The text parser refuses a message that lacks required fields, so a record here has to
        // set them even when their values do not matter, as with symbol0 {} and symbol1 {}.
        ASSERT_TRUE(protobuf::TextFormat::ParseFromString(record.text, message.get()));

        const std::string bytes = message->SerializeAsString();
        // Compared as vectors of numbers, so that a failure prints the bytes and not unprintable
        // characters.
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), record.bytes);
    }
}

/// A schema file and the files that it imports, in their order.
struct SCHEMA {
    // The name under which the schema was registered, here without a directory. A build that
    // registers the files under a path would not find them.
    std::string file;
    std::vector<std::string> imports;
};

// The order within an import list counts: ann_zord.proto must name mux.proto, ann.proto and
// symbol_table.proto in just this order. The order of the entries themselves does not matter, as
// each is looked up on its own.
const SCHEMA SCHEMAS[] = {
    {"symbol_table.proto", {}},
    {"mux.proto", {}},
    {"gid.proto", {"symbol_table.proto"}},
    {"nodemap.proto", {}},
    {"edgecache.proto", {}},
    {"modules.proto", {"symbol_table.proto"}},
    {"tlblocks.proto", {"symbol_table.proto"}},
    {"portmaps.proto", {"symbol_table.proto"}},
    {"partitions.proto", {}},
    {"edgemap.proto", {}},
    {"symbol_test.proto", {"symbol_table.proto"}},
    {"graph.proto", {"symbol_table.proto"}},
    {"ann.proto", {"symbol_table.proto"}},
    {"ann_zord.proto", {"mux.proto", "ann.proto", "symbol_table.proto"}},
    {"ann_vek.proto", {"ann.proto"}},
    {"h2v.proto", {}},
};

// An import also decides which schema registers first, so one that no field uses counts as well.
TEST(Schemas, ImportWhatTheyRegisterAfter) {
    for (const SCHEMA& schema : SCHEMAS) {
        SCOPED_TRACE(schema.file);
        const auto* file = protobuf::DescriptorPool::generated_pool()->FindFileByName(schema.file);
        ASSERT_NE(file, nullptr);
        std::vector<std::string> imports;
        for (int i = 0; i < file->dependency_count(); ++i) {
            imports.push_back(file->dependency(i)->name());
        }
        EXPECT_EQ(imports, schema.imports);
        // The dependency list above includes public and weak imports without marking them, so
        // these two counts are what shows that the imports are plain ones.
        EXPECT_EQ(file->public_dependency_count(), 0);
        EXPECT_EQ(file->weak_dependency_count(), 0);
    }
}

}  // namespace
