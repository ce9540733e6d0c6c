#include "util/util_row_records.h"

#include <trnvek/pb/edgecache.pb.h>
#include <trnvek/pb/nodemap.pb.h>

#include "support/stores.h"

namespace TESTING {
namespace {

using namespace std::string_literals;

// The binary record that the rows of `bytes` make when protobuf is given them one by one, or "refused". The stream
// hands the record over in pieces of `piece_bytes`, or whole if that is -1.
template <class MESSAGE>
std::string read_as_rows(const std::string& bytes, int piece_bytes) {
    MESSAGE message;
    const auto add_row = [&](const UTIL::ROW& row) {
        const auto* list = MESSAGE::descriptor()->FindFieldByNumber(row.m_list);
        UTIL::MESSAGE* entry = MESSAGE::GetReflection()->AddMessage(&message, list);
        for (int i = 0; i < list->message_type()->field_count(); ++i) {
            const auto* field = list->message_type()->field(i);
            const uint64_t value = row.m_values[field->number()];
            if (!row.m_present[field->number()]) continue;
            field->type() == field->TYPE_UINT64 ? entry->GetReflection()->SetUInt64(entry, field, value)
                                                : entry->GetReflection()->SetUInt32(entry, field, value & UINT32_MAX);
        }
    };
    const std::string stream = stream_of({bytes});
    google::protobuf::io::ArrayInputStream in(stream.data(), static_cast<int>(stream.size()), piece_bytes);
    const bool accepted = UTIL::read_rows(&in, MESSAGE::default_instance(), PB_BIN, add_row, [](int, size_t, bool) {});
    return accepted ? message.SerializePartialAsString() : "refused";
}

template <class MESSAGE>
void expect_read_as_by_protobuf(const std::string& bytes) {
    MESSAGE message;
    const bool accepted = util_merge_binary(bytes, &message);
    message.DiscardUnknownFields();
    const std::string expected = accepted ? message.SerializePartialAsString() : "refused";
    // Pieces of one byte, shorter than a row, and longer than the longest plain row.
    for (const int piece_bytes : {-1, 1, 7, 50}) {
        EXPECT_EQ(read_as_rows<MESSAGE>(bytes, piece_bytes), expected)
            << ::testing::PrintToString(bytes) << " in pieces of " << piece_bytes;
    }
}

TEST(RowRecords, ReadEveryWireFormAsProtobufDoes) {
    std::string plain;
    for (const int value : {1, 2, 3, 4, 5, 6, 7, 8}) plain += "\x0A\x04\x08"s + static_cast<char>(value) + "\x10\x02"s;
    const std::string forms[] = {
        "\x12\x00"s,                                                  // An empty row of a second list.
        "\x0A\x06\x10\x01\x08\x02\x10\x03"s,                          // Fields out of order, and repeated.
        "\x0A\x0B\x08\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01"s,      // The longest number.
        "\x0A\x0C\x08\x81\x80\x80\x80\x80\x80\x80\x80\x80\x80\x00"s,  // A longer one.
        "\x8A\x00\x84\x00\x88\x00\x85\x00"s,                          // Tags, length and value padded.
        "\x0A\x09\x2A\x01\x08\x15\x01\x02\x03\x04\x08"s,              // Unknown fields, and a cut one.
        "\x1A\x02\x08\x01\x3B\x08\x01\x3C"s,                          // An unknown list and a group.
    };
    for (const std::string& form : forms) {
        const std::string whole = plain + form + plain;
        for (size_t at = 0; at < whole.size(); ++at) {
            for (const char flip : {0x00, 0x01, 0x02, 0x08, 0x20, -0x80}) {
                std::string bytes = whole;
                bytes[at] = static_cast<char>(bytes[at] ^ flip);
                expect_read_as_by_protobuf<PB::UTIL::EC_GRAPH>(bytes);
                expect_read_as_by_protobuf<PB::UTIL::KEY_NODES64>(bytes);
            }
            expect_read_as_by_protobuf<PB::UTIL::EC_GRAPH>(whole.substr(0, at));
        }
    }
}

TEST(RowRecords, WriteWhatProtobufWritesForRecordsOfManyRows) {
    // Enough rows, of every length, to fill the writer's buffer many times over, in two records.
    std::vector<PB::UTIL::EC_GRAPH> graphs(2);
    for (uint32_t i = 0; i < 3000; ++i) {
        PB::UTIL::EC_NODE* node = graphs[i % 2].add_nodes();
        node->set_subnode(i << (i % 32));
        node->set_mux_index(UINT32_MAX - i);
        if (i % 3 != 0) node->set_edge_index(i);
        if (i % 5 == 0) {
            PB::UTIL::EC_EDGE* edge = graphs[i % 2].add_edges();
            edge->set_ipath_index(i % 7);
            edge->set_src_index(i);
        }
    }
    for (const int format : {PB_BIN, PB_TXT}) {
        std::ostringstream expected;
        for (const PB::UTIL::EC_GRAPH& graph : graphs) util_write_message(graph, expected, format);
        std::ostringstream got;
        const bool written = util_write_records(got, [&](UTIL::RECORD_OUTPUT* output) {
            UTIL::ROW_WRITER writer(output, PB::UTIL::EC_GRAPH::default_instance(), format);
            for (const PB::UTIL::EC_GRAPH& graph : graphs) {
                for (const PB::UTIL::EC_NODE& node : graph.nodes()) {
                    if (node.has_edge_index()) {
                        writer.add(PB::UTIL::EC_GRAPH::kNodesFieldNumber,
                                   {node.subnode(), node.mux_index(), node.edge_index()});
                    } else {
                        writer.add(PB::UTIL::EC_GRAPH::kNodesFieldNumber, {node.subnode(), node.mux_index()});
                    }
                }
                for (const PB::UTIL::EC_EDGE& edge : graph.edges()) {
                    writer.add(PB::UTIL::EC_GRAPH::kEdgesFieldNumber, {edge.ipath_index(), edge.src_index()});
                }
                if (!writer.end_record()) return false;
            }
            return true;
        });
        EXPECT_TRUE(written) << format;
        // Too long to print.
        EXPECT_TRUE(got.str() == expected.str()) << format;
    }
}

}  // namespace
}  // namespace TESTING
