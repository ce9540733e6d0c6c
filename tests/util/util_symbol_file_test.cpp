/*
 * Tests how symbols in messages are renumbered between an in-memory symbol table and the compact
 * numbering stored in a file. A walk finds the symbol messages inside a record and replaces their
 * values; a symbol file hands out external numbers in order of first use, writes the names behind
 * a count, and maps the numbers back when read. Its calls have an order, which the tests check: a
 * table is set first, records are converted before writing, and a file is read once into an unused
 * object. The last test covers messages that carry their own names.
 */
#include "util/util_symbol_file.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/text_format.h>

#include <trnvek/pb/ann_zord.pb.h>
#include <trnvek/pb/h2v.pb.h>
#include <trnvek/pb/modules.pb.h>
#include <trnvek/pb/symbol_test.pb.h>

#include "support/expectations.h"
#include "support/stores.h"
#include "util/util_symbol.h"

namespace TESTING {
namespace {

using NS_SYMBOL::SYM;
using ::testing::ElementsAre;
using UTIL::SYMBOL_FILE;

// The stream for the names <UNKNOWN>, a and b: a record holding the count 3, then one record per
// name. The literal is split before a and b because both are hex digits and would otherwise extend
// the escape in front of them.
const std::string UNKNOWN_A_B =
    "\x02\x08\x03"
    "\x0b\x0a\x09<UNKNOWN>"
    "\x03\x0a\x01"
    "a"
    "\x03\x0a\x01"
    "b";

std::vector<uint32_t> values_in(UTIL::MESSAGE& message) {
    std::vector<uint32_t> values;
    // emplace_back returns a reference to the value just stored, so the conversion writes back the
    // number that it read and the message keeps its contents.
    UTIL::convert_symbols(&message, [&](uint32_t value) { return values.emplace_back(value); });
    return values;
}

// Sets symbol1 before symbol0, so a conversion that followed the order of assignment instead of
// the order of fields would number the names differently.
PB::SYMBOL_TEST pair_of(uint32_t first, uint32_t second) {
    PB::SYMBOL_TEST message;
    message.mutable_symbol1()->set_value(second);
    message.mutable_symbol0()->set_value(first);
    return message;
}

TEST(SymbolWalk, FindsTheSymbolsThatAreSetInFieldOrderThroughListsAndExtensions) {
    PB::NAMED_MODULE named;
    PB::ZORD_MODULE* record = named.MutableExtension(PB::ZORD_NMODULE::module);
    record->mutable_logical_impl()->set_value(2);
    record->mutable_logical_name()->set_value(1);
    PB::NAMED_ANNS list;
    *list.add_modules() = named;
    list.add_modules();
    // The first list entry is a copy and keeps both symbols. The change reaches just the copy made
    // next, so the walk finds 1 and 2 in the first entry, nothing in the empty second and 2 in the
    // third.
    record->clear_logical_name();
    *list.add_modules() = named;

    const std::string before = list.SerializePartialAsString();
    EXPECT_THAT(values_in(list), ElementsAre(1, 2, 2));
    EXPECT_EQ(list.SerializePartialAsString(), before);

    UTIL::PRINTING_WALK printer;
    EXPECT_EQ(output_of([&] { printer.walk(&named); }), "visit_symbol 2\n");
}

/// A record of symbols whose type is ours in name and form, but of a package of its own.
const google::protobuf::Message& other_package_record() {
    // The statics live as long as the program, since the prototype belongs to the factory and the
    // factory uses the pool. The pool is constructed first and therefore destroyed last.
    static google::protobuf::DescriptorPool pool;
    static google::protobuf::DynamicMessageFactory factory(&pool);
    static const google::protobuf::Message* prototype = [] {
        google::protobuf::FileDescriptorProto file;
        google::protobuf::TextFormat::ParseFromString(
            R"(name: "other.proto" package: "OTHER"
               message_type { name: "SYMBOL"
                              field { name: "value" number: 1 label: LABEL_OPTIONAL type: TYPE_UINT32 } }
               message_type { name: "RECORD"
                              field { name: "first" number: 1 label: LABEL_OPTIONAL type: TYPE_MESSAGE
                                      type_name: ".OTHER.SYMBOL" }
                              field { name: "names" number: 2 label: LABEL_REPEATED type: TYPE_MESSAGE
                                      type_name: ".OTHER.SYMBOL" } })",
            &file);
        return factory.GetPrototype(pool.BuildFile(file)->FindMessageTypeByName("RECORD"));
    }();
    return *prototype;
}

TEST(SymbolWalk, TakesAMessageNamedSymbolInAnyPackageForASymbol) {
    const std::unique_ptr<UTIL::MESSAGE> record(other_package_record().New());
    ASSERT_TRUE(
        google::protobuf::TextFormat::ParseFromString("names { value: 4 } names { } first { value: 7 }", record.get()));
    // The field first has number 1, so its 7 comes before the names although the text lists it
    // last. A symbol without a value counts as 0, and the conversion below turns it into 10.
    EXPECT_THAT(values_in(*record), ElementsAre(7, 4, 0));
    UTIL::convert_symbols(record.get(), [](uint32_t value) { return value + 10; });
    EXPECT_EQ(record->ShortDebugString(), "first { value: 17 } names { value: 14 } names { value: 10 }");

    // This one holds its number in a field of another name, which no conversion touches.
    ::H2V::PB::NET net;
    net.mutable_name()->set_name("a");
    net.mutable_name()->set_index(3);
    const std::string before = net.SerializeAsString();
    // The walk does stop at this name, but finds no value and reports 0; the index 3 is neither
    // reported nor changed.
    EXPECT_THAT(values_in(net), ElementsAre(0));
    EXPECT_EQ(net.SerializeAsString(), before);
}

/// Table 1 holds names in another order than the records use them.
class SymbolFile : public ::testing::Test {
protected:
    SymbolFile() {
        m_table->init_name_fast();
        m_writer.set_internal_const(m_table);
    }

    /// Converts a record with the names a and b.
    void fill() {
        // Numbers a as 1 and b as 2, with 0 kept for the unknown symbol. The converted record
        // itself is dropped; the names remembered by m_writer are what the tests use.
        PB::SYMBOL_TEST record = pair_of(m_a, m_b);
        m_writer.message_internal_to_external(&record);
    }

    // Declaration order matters here. This table is added first and has id 0, the next one has id
    // 1, and the expected texts below spell out those ids.
    UTIL::SYMBOL_TABLE* m_other = util_get_symbol_tables(true).add_table();
    UTIL::SYMBOL_TABLE* m_table = util_get_symbol_tables().add_table();
    const uint32_t m_unknown = m_table->get_symbol(0).get_value();
    // The names go in as b, unused, a, which puts a at index 3 of the table. In the file a becomes
    // 1 and b 2, so the two numberings cannot be confused.
    const uint32_t m_b = m_table->add("b").get_value();
    const uint32_t m_unused = m_table->add("unused").get_value();
    const uint32_t m_a = m_table->add("a").get_value();
    SYMBOL_FILE m_writer;
};

TEST_F(SymbolFile, ListsTheNamesInTheOrderOfTheirFirstUse) {
    PB::SYMBOL_TEST first = pair_of(m_a, m_unknown);
    PB::SYMBOL_TEST second = pair_of(m_b, m_a);
    m_writer.message_internal_to_external(&first);
    m_writer.message_internal_to_external(&second);
    // The unknown symbol has number 0 although a was met before it. The second record then adds b
    // as 2 and uses the 1 of a again.
    EXPECT_THAT(values_in(first), ElementsAre(1, 0));
    EXPECT_THAT(values_in(second), ElementsAre(2, 1));

    EXPECT_EQ(written(m_writer), UNKNOWN_A_B);
    m_writer.message_external_to_internal(&second);
    EXPECT_THAT(values_in(second), ElementsAre(m_b, m_a));
}

TEST_F(SymbolFile, ReadsIntoATableThatHasNamesAlready) {
    fill();
    // The name b exists before the read, and external number 2 must lead to this same symbol, not
    // to a second entry. In the text round a is already present as well.
    const SYM b = m_other->add("b");
    for (const int format : {PB_BIN, PB_TXT}) {
        SYMBOL_FILE reader;
        reader.set_internal(m_other);
        ASSERT_TRUE(read_into(reader, written(m_writer, format), format));

        EXPECT_EQ(reader.external_to_internal(0), m_other->get_symbol(0));
        EXPECT_EQ(reader.external_to_internal(1).get_name_fast(), "a");
        EXPECT_EQ(reader.external_to_internal(2), b);
        // The file has three names, 0 to 2, so 3 is the first number past the end.
        PB::SYMBOL_TEST beyond = pair_of(1, 3);
        EXPECT_THROW(reader.message_external_to_internal(&beyond), std::out_of_range);
    }
}

TEST_F(SymbolFile, GoesOnFromTheNamesThatItRead) {
    SYMBOL_FILE file;
    file.set_internal(m_table);
    ASSERT_TRUE(read_into(file, UNKNOWN_A_B));
    PB::SYMBOL_TEST record = pair_of(m_unused, m_b);
    // The names read from the file keep their numbers, so b is still 2, and unused, which the file
    // lacks, gets the next free number, 3.
    file.message_internal_to_external(&record);
    EXPECT_THAT(values_in(record), ElementsAre(3, 2));
}

TEST_F(SymbolFile, ReadsEachNameAsProtobufParsesItsRecord) {
    const std::string long_name(200, 'n');
    // Covers encodings that a hand-written reader could treat differently from protobuf: the
    // longest one-byte length, 127, and a two-byte one, 200; a record with no name; a repeated
    // name, where the last one wins; an unknown field after the name; an explicitly empty name;
    // and valid and invalid UTF-8.
    const std::vector<std::string> records = {
        std::string("\x0a\x7f") + std::string(127, 'm'),
        "\x0a\xc8\x01" + long_name,
        "",
        "\x0a\x01x\x0a\x01y",
        "\x0a\x01z\x10\x05",
        std::string("\x0a\x00", 2),
        "\x0a\x02\xc3\xa9",
        "\x0a\x01\xff",
    };
    // The first record is the count: tag 0x08 and the number of names, 8, which fits in one byte.
    std::vector<std::string> stream = {std::string("\x08") + static_cast<char>(records.size())};
    stream.insert(stream.end(), records.begin(), records.end());
    const std::string bytes = stream_of(stream);

    SYMBOL_FILE reader;
    reader.set_internal(m_other);
    // Standard error is captured twice, around the read and around the plain parses, so that the
    // two can be compared.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(read_into(reader, bytes));
    const std::string said = testing::internal::GetCapturedStderr();
    std::vector<PB::EXTERNAL_SYMBOL> expected(records.size());
    testing::internal::CaptureStderr();
    for (uint32_t i = 0; i < records.size(); ++i) ASSERT_TRUE(expected[i].ParseFromString(records[i]));
    // Whatever protobuf says of a name that is not UTF-8, the reader says too.
    EXPECT_EQ(said, testing::internal::GetCapturedStderr());
    for (uint32_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(m_other->get_name(reader.external_to_internal(i)), expected[i].name()) << i;
}

TEST_F(SymbolFile, FailsWhereverItsStreamEnds) {
    fill();
    expect_failed_writes_reported(m_writer);
    // A new reader is made for each length, because reading into one that already holds names is
    // an internal error. Cuts between records must fail too: the first 15 bytes are whole records,
    // but the count promises two more names.
    for (size_t size = 0; size < UNKNOWN_A_B.size(); ++size) {
        SYMBOL_FILE reader;
        reader.set_internal(m_other);
        EXPECT_FALSE(read_into(reader, UNKNOWN_A_B.substr(0, size))) << size;
    }

    SYMBOL_FILE reader;
    reader.set_internal(m_other);
    // The count record is complete and says 4,294,967,295, with no name behind it.
    EXPECT_FALSE(read_into(reader, "\x06\x08\xff\xff\xff\xff\x0f")) << "four billion names that never come";
}

TEST_F(SymbolFile, UsedOutOfOrderIsAnInternalError) {
    PB::SYMBOL_TEST record;
    SYMBOL_FILE file;
    EXPECT_INTERNAL_ERROR(file.message_internal_to_external(&record), "m_internal_id != -1");
    // The order of these checks matters. Before fill the writer has nothing to write and, having
    // been given its table by set_internal_const, cannot be read into. After fill the names it
    // collected are themselves the obstacle to reading.
    EXPECT_INTERNAL_ERROR(written(m_writer), "m_external != NULL");
    EXPECT_INTERNAL_ERROR(read_into(m_writer, UNKNOWN_A_B), "m_internal != NULL");
    fill();
    EXPECT_INTERNAL_ERROR(read_into(m_writer, UNKNOWN_A_B), "m_external == NULL");
    file.set_internal(m_table);
    ASSERT_TRUE(read_into(file, UNKNOWN_A_B));
    EXPECT_INTERNAL_ERROR(read_into(file, UNKNOWN_A_B), "m_external_to_internal.size() == 0");
}

TEST_F(SymbolFile, NamesASymbolOfAnotherTableBeforeItFails) {
    PB::SYMBOL_TEST record = pair_of(m_a, m_other->add("stranger").get_value());
    const auto convert = [&] {
        // Lets std::cout share the buffer of std::cerr, so that text printed to either one ends up
        // in the same place.
        std::cout.rdbuf(std::cerr.rdbuf());
        m_writer.message_internal_to_external(&record);
    };
    EXPECT_INTERNAL_ERROR(convert(), "should not happen");
    EXPECT_INTERNAL_ERROR(convert(),
                          "Internal: table id = 1\nSymbol: table id = 0\nSymbol = stranger\n"
                          "Internal symbol should come from internal table\n");
}

TEST_F(SymbolFile, PrintsItsMapAndItsTables) {
    fill();
    written(m_writer);
    // The middle of the output is left open. The internal table shows as NULL because the fixture
    // gave the writer a const one, and a stands there at 3 while its external number is 1.
    EXPECT_THAT(
        printed(m_writer),
        ::testing::AllOf(::testing::StartsWith("SYMBOL_FILE {\n"
                                               "   m_internal_id = 1\n"
                                               "   m_external_to_internal = {[0] = <UNKNOWN> [1] = a [2] = b }\n"
                                               "   m_external = SYMBOL_TABLE {\n"
                                               "      m_table_id = 0\n"),
                         ::testing::HasSubstr("   }\n   m_internal = NULL\n   m_internal_const = SYMBOL_TABLE {\n"),
                         ::testing::EndsWith("[a] = 3\n      }\n   }\n}\n")));
}

TEST_F(SymbolFile, IsNotNeededByAMessageThatCarriesItsNames) {
    PB::SYMBOL_TEST record = pair_of(m_a, m_b);
    const auto external = UTIL::SYMBOL_TABLES::create_scratch_table();
    external->convert_message_to_external(m_table, record.mutable_symbol_table(), &record);
    EXPECT_THAT(record.symbol_table().names(), ElementsAre("<UNKNOWN>", "a", "b"));
    EXPECT_THAT(values_in(record), ElementsAre(1, 2));
    // The first call left external symbols in the record, which no longer carry the id of m_table,
    // so a second conversion is refused.
    EXPECT_INTERNAL_ERROR(external->convert_message_to_external(m_table, record.mutable_symbol_table(), &record),
                          "internal_symbol.get_table_id() == m_internal_id");

    m_table->convert_message_to_internal(record.symbol_table(), &record);
    EXPECT_THAT(values_in(record), ElementsAre(m_a, m_b));
    // The same holds on the way back: the values are internal again, and they do not all index the
    // three names in the record.
    EXPECT_THROW(m_table->convert_message_to_internal(record.symbol_table(), &record), std::out_of_range);
}

}  // namespace
}  // namespace TESTING
