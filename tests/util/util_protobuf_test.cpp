/*
 * Pins down how protobuf messages are stored in a stream as records, a varint length followed by
 * that many bytes of binary or text. The helpers here wrap the writer and reader around string
 * streams, and the tests then go through exact bytes, buffer boundaries, malformed and truncated
 * input, size limits and failing streams. Several tests run the same bytes through differently
 * sized input blocks and demand the same outcome, so a fast path for contiguous data cannot drift
 * from the general one.
 */
#include "util/util_protobuf.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <trnvek/pb/symbol_test.pb.h>

#include "support/expectations.h"
#include "support/stores.h"

namespace TESTING {
namespace {

using namespace std::string_literals;
using ::testing::ElementsAre;
using PARSE = absl::FunctionRef<bool(absl::string_view)>;

PB::SYMBOL_TABLE names(const std::vector<std::string>& texts) {
    PB::SYMBOL_TABLE message;
    for (const std::string& text : texts) message.add_names(text);
    return message;
}

// The result combines the message write with the state of the stream, so a failure to write or
// flush comes back as false, unless the stream itself is set to throw.
bool write(std::ostream& out, const UTIL::MESSAGE& message, int format) {
    return util_write_records(out,
                              [&](UTIL::RECORD_OUTPUT* output) { return util_write_message(message, output, format); });
}

std::string bytes_of(const UTIL::MESSAGE& message, int format) {
    std::ostringstream out;
    EXPECT_TRUE(write(out, message, format));
    return out.str();
}

bool read(const std::string& bytes, UTIL::MESSAGE* message, int format) {
    std::istringstream in(bytes);
    return util_read_records(in, [&](UTIL::RECORD_INPUT* input) { return util_read_message(input, message, format); });
}

TEST(Records, AreALengthAndAMessage) {
    // A message without fields has no bytes in either format, so its record is the single length
    // byte 0. The s suffix keeps that zero byte, at which a plain C string would end.
    EXPECT_EQ(bytes_of(names({}), PB_BIN), "\0"s);
    EXPECT_EQ(bytes_of(names({}), PB_TXT), "\0"s);
    EXPECT_EQ(bytes_of(names({"x"}), PB_BIN), "\x03\x0a\x01x");
    EXPECT_EQ(bytes_of(names({"x"}), PB_TXT), "\x0bnames: \"x\"\n");
    // 126 letters plus a tag byte and a length byte make a message of 128 bytes, the smallest size
    // whose varint needs two bytes, 0x80 0x01. The inner length, 126, still fits in one, 0x7e.
    EXPECT_EQ(bytes_of(names({std::string(126, 'x')}), PB_BIN).substr(0, 4), "\x80\x01\x0a\x7e");
}

TEST(Records, FollowEachOtherAcrossTheBuffersEdges) {
    // In binary the first three records take 4, 1 and 65,527 bytes, so the fourth starts at offset
    // 65,532 and its 18 bytes run across the 64 KiB mark. The record of 200,000 letters is longer
    // than several blocks of that size.
    const std::vector<PB::SYMBOL_TABLE> records = {names({"a"}),
                                                   names({}),
                                                   names({std::string(65'520, 'b')}),
                                                   names({"across the edge"}),
                                                   names({std::string(200'000, 'c')}),
                                                   names({})};
    for (const int format : {PB_BIN, PB_TXT}) {
        std::stringstream stream;
        for (const PB::SYMBOL_TABLE& record : records) write(stream, record, format);
        const auto read_all = [&](UTIL::RECORD_INPUT* input) {
            PB::SYMBOL_TABLE message;
            for (const PB::SYMBOL_TABLE& record : records) {
                EXPECT_TRUE(util_read_message(input, &message, format));
                EXPECT_TRUE(message.SerializeAsString() == record.SerializeAsString());
                // Binary reads merge into the message, so without this the names of earlier
                // records would pile up in later comparisons.
                message.Clear();
            }
            // The stream holds nothing more, so this extra read has to fail, and its false becomes
            // the result of util_read_records that is expected below.
            return util_read_message(input, &message, format);
        };
        EXPECT_FALSE(util_read_records(stream, read_all));
    }
}

TEST(Records, MergeInBinaryAndReplaceInText) {
    PB::SYMBOL_TABLE message = names({"old"});
    EXPECT_TRUE(read(bytes_of(names({"new"}), PB_BIN), &message, PB_BIN));
    EXPECT_THAT(message.names(), ElementsAre("old", "new"));
    EXPECT_TRUE(read(bytes_of(names({"new"}), PB_TXT), &message, PB_TXT));
    EXPECT_THAT(message.names(), ElementsAre("new"));
}

TEST(Records, MayLackRequiredFieldsOnlyInBinary) {
    PB::SYMBOL_TEST partial;
    // Setting just symbol0 leaves the message incomplete. Reading the binary record back merges
    // the same value into it, so it is still incomplete when the text record is tried.
    partial.mutable_symbol0()->set_value(1);
    EXPECT_TRUE(read(bytes_of(partial, PB_BIN), &partial, PB_BIN));
    EXPECT_FALSE(read(bytes_of(partial, PB_TXT), &partial, PB_TXT));
}

TEST(Records, CutShortAnywhereDoNotRead) {
    PB::SYMBOL_TABLE message;
    for (const int format : {PB_BIN, PB_TXT}) {
        const std::string whole = bytes_of(names({"a", "b"}), format);
        // Even a cut between two fields has to be noticed. In binary the whole record is a length
        // of 6 and two fields of 3 bytes; its first 4 bytes contain a well-formed message with the
        // name a, and the length alone shows that more should follow.
        for (size_t size = 0; size < whole.size(); ++size) {
            EXPECT_FALSE(read(whole.substr(0, size), &message, format)) << format << ' ' << size;
        }
    }
}

TEST(Records, ThatAreMalformedDoNotRead) {
    // The lengths sit at the limits of varint decoding. Eleven continuation bytes exceed the ten
    // that a varint may have, ff ff ff ff 07 is 2,147,483,647 with a single byte behind it, and 80
    // 80 80 80 10 is 2 to the 32nd, which cut to 32 bits would pass for an empty record.
    const struct {
        const char* what;
        std::string bytes;
        int format;
    } cases[] = {
        {"a zero tag inside the length", "\x04\x0a\x01x\0"s, PB_BIN},
        {"a field that runs past the length", "\x02\x0a\x01x", PB_BIN},
        {"an endless length", std::string(11, '\x80'), PB_BIN},
        {"a length of 2 GiB", "\xff\xff\xff\xff\x07x", PB_BIN},
        {"a length of 2 GiB", "\xff\xff\xff\xff\x07x", PB_TXT},
        {"a length that is 0 in 32 bits", "\x80\x80\x80\x80\x10", PB_BIN},
        {"no such field", "\x04x: 1", PB_TXT},
    };
    for (const auto& [what, bytes, format] : cases) {
        PB::SYMBOL_TABLE message;
        EXPECT_FALSE(read(bytes, &message, format)) << what;
    }
}

TEST(Records, ReadAlikeWhetherTheyLieInOneBufferOrArriveByteByByte) {
    // Each text holds a record and the start of the next, so that where a record that reads leaves the stream shows.
    const struct {
        const char* what;
        std::string bytes;
        int format;
    } cases[] = {
        {"a record", "\x03\x0a\x01x\x05"s, PB_BIN},
        {"an empty record", "\0\x05"s, PB_BIN},
        {"a field that runs past the length", "\x02\x0a\x01x\x05", PB_BIN},
        {"a record cut short", "\x05\x0a\x01x", PB_BIN},
        {"a length cut short", "\x80", PB_BIN},
        {"a record", "\x0bnames: \"x\"\n\x05"s, PB_TXT},
        {"no such field", "\x04x: 1\x05", PB_TXT},
    };
    for (const auto& [what, bytes, format] : cases) {
        // The init-captures are needed because a C++17 lambda cannot capture structured bindings
        // directly. The byte count in the result shows that a good record stops at its own end:
        // the first case must leave the stream at 4, before the trailing 0x05.
        const auto read_from = [&, &bytes = bytes, &format = format](int block_bytes) {
            google::protobuf::io::ArrayInputStream input(bytes.data(), static_cast<int>(bytes.size()), block_bytes);
            PB::SYMBOL_TABLE message;
            const bool is_read = util_read_message(&input, &message, format);
            // What a record that does not read leaves in the message is not promised.
            return std::make_tuple(is_read, is_read ? message.SerializeAsString() : "",
                                   is_read ? input.ByteCount() : 0);
        };
        const auto byte_by_byte = read_from(1);
        EXPECT_EQ(read_from(static_cast<int>(bytes.size())), byte_by_byte) << what;
        EXPECT_EQ(read_from(3), byte_by_byte) << what;
    }
}

TEST(Records, ReadTogetherAsTheyWouldOneByOne) {
    // Records "", "ab", "no", which the parse refuses and which leaves the stream after its length, and one cut short.
    const std::string bytes =
        "\0\x02"
        "ab\x02no\x03x"s;
    using OUTCOME = std::tuple<size_t, std::vector<std::string>, int64_t>;
    // Records each payload before deciding on it, so a refused one shows up in the list too. The
    // outcome is the number read, the payloads handed to the parse, and the place where the stream
    // was left.
    const auto read_from = [&](int block_bytes, absl::FunctionRef<size_t(UTIL::RECORD_INPUT*, PARSE)> read) {
        google::protobuf::io::ArrayInputStream input(bytes.data(), static_cast<int>(bytes.size()), block_bytes);
        std::vector<std::string> parsed;
        const size_t n_read = read(&input, [&](absl::string_view record) {
            parsed.emplace_back(record);
            return record != "no";
        });
        return OUTCOME(n_read, parsed, input.ByteCount());
    };
    // Two records are readable before the refused one, so counts 0 to 2 are met in full and 3 and
    // 4 stop early. Just the early stops have their stream position blanked out.
    for (size_t count = 0; count <= 4; ++count) {
        const auto together = [&](UTIL::RECORD_INPUT* input, PARSE parse) {
            return util_read_binary_records(input, count, parse);
        };
        const auto one_by_one = [&](UTIL::RECORD_INPUT* input, PARSE parse) {
            size_t n_read = 0;
            while (n_read < count && util_read_binary_record(input, parse)) ++n_read;
            return n_read;
        };
        for (const int block_bytes : {1, 2, 3, static_cast<int>(bytes.size())}) {
            OUTCOME expected = read_from(block_bytes, one_by_one);
            OUTCOME outcome = read_from(block_bytes, together);
            // Where a record that is refused or cut short leaves the stream is not promised.
            if (std::get<0>(expected) < count) std::get<2>(expected) = std::get<2>(outcome) = 0;
            EXPECT_EQ(outcome, expected) << count << ' ' << block_bytes;
        }
    }
    // With the input in one block the position is fixed too: one byte for the empty record, three
    // for ab and one for the length of no make 5. The record that is cut short is not reached.
    EXPECT_EQ(
        read_from(static_cast<int>(bytes.size()),
                  [](UTIL::RECORD_INPUT* input, PARSE parse) { return util_read_binary_records(input, 4, parse); }),
        OUTCOME(2, {"", "ab", "no"}, 5));
}

TEST(Records, AreHeldToTheLimitsByTheirLengthPrefixWithTheMessage) {
    // Each prefix takes five bytes, and the stream holds only the first three bytes of the message that it promises.
    const struct {
        const char* what;
        size_t record_bytes;
        bool warns;
        bool is_refused;
    } cases[] = {
        {"at the warning threshold", UTIL::LARGE_RECORD_BYTES, false, false},
        {"past the warning threshold", UTIL::LARGE_RECORD_BYTES + 1, true, false},
        {"at the limit", UTIL::MAX_RECORD_BYTES, true, false},
        {"past the limit", UTIL::MAX_RECORD_BYTES + 1, false, true},
    };
    constexpr int PREFIX_BYTES = 5;
    for (const auto& [what, record_bytes, warns, is_refused] : cases) {
        // The limits count the prefix as part of the record, so the message is five bytes smaller
        // than the size in the table.
        const size_t message_bytes = record_bytes - PREFIX_BYTES;
        std::string bytes;
        google::protobuf::io::StringOutputStream out(&bytes);
        // The temporary coded stream is destroyed at the end of this statement, which trims the
        // string to the bytes really written. The size check and the append below depend on that.
        google::protobuf::io::CodedOutputStream(&out).WriteVarint32(static_cast<uint32_t>(message_bytes));
        ASSERT_EQ(bytes.size(), PREFIX_BYTES);
        bytes += "\x0a\x01x";

        google::protobuf::io::ArrayInputStream input(bytes.data(), static_cast<int>(bytes.size()));
        PB::SYMBOL_TABLE message;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(util_read_message(&input, &message, PB_BIN)) << what;
        const std::string warnings = ::testing::internal::GetCapturedStderr();
        // Reading fails in all four cases, and the position tells why: 5 means refused on the
        // length alone, 8 means the reader accepted the length and ran out of data.
        EXPECT_EQ(input.ByteCount(), is_refused ? PREFIX_BYTES : bytes.size()) << what;
        EXPECT_EQ(warnings.find("Warning ") != std::string::npos, warns) << what << ": " << warnings;

        EXPECT_EQ(util_is_readable_binary_size(message_bytes), !is_refused) << what;
    }
}

TEST(Records, AreNotReportedAsWrittenIfTheStreamFailed) {
    for (const int format : {PB_BIN, PB_TXT}) {
        for (const PB::SYMBOL_TABLE& message : {names({"small"}), names({std::string(200'000, 'x')})}) {
            const size_t size = bytes_of(message, format).size();
            // With room for size - 1 bytes, just the last byte is missing, so a writer that
            // reports before its buffer has reached the stream would be caught.
            for (const size_t room : {size_t{0}, size / 2, size - 1, size}) {
                FAILING_STREAM out(room);
                EXPECT_EQ(write(out, message, format), room == size) << format << ' ' << room;
                EXPECT_EQ(out.good(), room == size);
            }
        }
    }
}

TEST(Records, AreNotReportedAsWrittenIfOnlyTheFlushFailed) {
    struct UNFLUSHABLE : std::stringbuf {
        // The buffer accepts the bytes as usual and fails when flushed, so the false result can
        // come from the flush alone.
        int sync() override { return -1; }
    } buffer;
    std::ostream out(&buffer);
    EXPECT_FALSE(write(out, names({"x"}), PB_BIN));
}

TEST(Records, LetAStreamThrowIfItsOwnerAskedForThat) {
    FAILING_STREAM out(1);
    out.exceptions(std::ios::badbit);
    EXPECT_THROW(write(out, names({"x"}), PB_BIN), std::ios::failure);
}

TEST(Records, HaveOnlyTwoFormats) {
    PB::SYMBOL_TABLE message;
    EXPECT_INTERNAL_ERROR(bytes_of(message, 2), "Unknown Format");
    // The input is empty, yet a wrong format must be an internal error and not the ordinary false
    // of a stream that has ended.
    EXPECT_INTERNAL_ERROR(read("", &message, -1), "Unknown Format");
}

}  // namespace
}  // namespace TESTING
