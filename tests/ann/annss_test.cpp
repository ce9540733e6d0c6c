/*
 * Tests how an annotation set is written, read, compared and guarded against misuse. Most tests
 * start from a small set or from a text file put together record by record, read it while catching
 * what is printed, and then look at single records. Both formats are covered, because binary
 * records merge into those already held while text records replace them. Damaged files must be
 * reported by a message that names the bad part, and failed writes must leave the set as it was.
 */
#include "ann/annss.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "support/expectations.h"
#include "support/stores.h"
#include "util/util_symbol.h"

namespace {

using namespace TESTING;
using RECORDS = std::vector<std::string>;

constexpr int TEXT_FORM = PB_TXT;

PB::ANNSS_BOUNDS bounds(int n_modules, int n_instances, int n_ports, int n_nets) {
    PB::ANNSS_BOUNDS result;
    result.set_n_modules(n_modules);
    result.set_n_instances(n_instances);
    result.set_n_ports(n_ports);
    result.set_n_nets(n_nets);
    return result;
}

/// A file in text form whose one name, number 1, is "alu".
std::string text_file(const RECORDS& header_and_records) {
    // The count includes the name for unknown symbols, which is number 0.
    RECORDS records{"n_external_symbols: 2", "name: '<UNKNOWN>'", "name: 'alu'"};
    records.insert(records.end(), header_and_records.begin(), header_and_records.end());
    std::string file;
    // One byte with the length goes before each record, such as 11 for the record that names alu.
    // A record of more than 255 bytes would lose the high bits of its length.
    for (const std::string& record : records) file += static_cast<char>(record.size()) + record;
    return file;
}

/// What reading prints; it fails exactly if it prints something.
std::string complaint(IANNSS& set, const std::string& file, int format) {
    bool is_read = false;
    const std::string output = output_of([&] { is_read = read_into(set, file, format); });
    // Silence and success must go together, so every test that reads through this helper also
    // checks that no failure goes unreported.
    EXPECT_EQ(is_read, output.empty());
    return output;
}

// Lets tests compare texts, since the number of a name differs between tables. A symbol that was
// never set gives "<UNKNOWN>".
std::string name_of(const PB::SYMBOL& symbol) {
    return UTIL::SYM(symbol).str();
}

/// Two modules, an instance and three ports, with empty ZORD records and a table in which ids and positions differ.
struct SMALL_SET {
    SMALL_SET() {
        // Takes up an id without being used in a record, so the ids of the names added later
        // differ from their numbers in a file.
        table->add("unused");
        set.get_symbol_file().set_internal(table);
        set.add_type(PB::ANNS::ZORD);
    }

    SMALL_SET& fill() {
        // "clock" enters the table before "alu", but modules are written before ports. A file must
        // therefore number "alu" first, and one that copied the order of the table would show.
        table->add_pb(set.get_zord().get_port(2).mutable_logical_name(), "clock");
        table->add_pb(set.get_zord().get_module(1).mutable_logical_name(), "alu");
        set.get_zord().get_graph().set_max_brow(7);
        // Allows SMALL_SET().fill().set within one expression; the temporary lives until that
        // expression ends.
        return *this;
    }

    UTIL::SYMBOL_TABLE* table = util_get_symbol_tables().add_table();
    ANNSS set{bounds(2, 1, 3, 0)};
};

TEST(AnnotationSet, WritesNamesHeaderAndRecordsInOrder) {
    using namespace std::string_literals;
    // The literals are split before "alu" and "clock" because a and c are hex digits, which the
    // escape in front would swallow. The suffix s keeps zero bytes, at which a plain literal would
    // end.
    const std::string names = "\x02\x08\x03\x0b\x0a\x09<UNKNOWN>\x05\x0a\x03"s + "alu\x07\x0a\x05" + "clock";
    const std::string header = "\x0e\x12\x08\x08\x02\x10\x01\x18\x03\x20\x00\x1a\x02\x08\x01"s;
    const std::string modules = "\x00\x04\x2a\x02\x08\x01"s, instances = "\x00"s;
    const std::string ports = "\x00\x00\x04\x0a\x02\x08\x02"s, graph = "\x02\x08\x07";
    EXPECT_EQ(written(SMALL_SET().fill().set, PB_BIN), names + header + modules + instances + ports + graph);
}

TEST(AnnotationSet, SurvivesAWriteAndAReadInBothFormats) {
    for (const int format : {PB_BIN, PB_TXT}) {
        SMALL_SET original;
        original.fill().set.add_type(PB::ANNS::VEK);
        // The second type gets a value of its own, so that the copy is compared across more than
        // the ZORD records.
        original.set.get_vek().get_instance(0).set_w(5);

        // The copy starts with empty bounds and must take them from the header.
        const auto copy = ann_create_annss({});
        EXPECT_EQ(complaint(*copy, written(original.set, format), format), "");
        EXPECT_TRUE(ann_bounds_equal(copy->get_bounds(), bounds(2, 1, 3, 0)));
        EXPECT_EQ(name_of(copy->get_zord().get_port(2).logical_name()), "clock");
        EXPECT_TRUE(copy->equals(original.set));
        // One changed field must be enough to make the sets differ; otherwise the equality above
        // would prove little.
        copy->get_vek().get_instance(0).set_w(6);
        EXPECT_FALSE(copy->equals(original.set));
    }
}

TEST(AnnotationSet, WritesASetWithoutTypes) {
    const auto set = ann_create_annss(bounds(1, 0, 0, 0));
    const std::string file = written(*set, PB_BIN);
    // The length is given because the literal contains zero bytes, and the string would end at the
    // first of them.
    EXPECT_EQ(file, std::string("\x02\x08\x01\x0b\x0a\x09<UNKNOWN>\x0a\x12\x08\x08\x01\x10\x00\x18\x00\x20\x00", 26));

    const auto copy = ann_create_annss({});
    EXPECT_EQ(complaint(*copy, file, PB_BIN), "");
    EXPECT_FALSE(copy->has_type(PB::ANNS::ZORD));
}

TEST(AnnotationSet, IsUnharmedByAStreamThatFailsAnywhere) {
    const std::string file = written(SMALL_SET().fill().set, PB_BIN);
    SMALL_SET small;
    small.fill();
    // Writing changes the numbers in the records for a time, so a write that breaks off has to put
    // them back. The name and the second full write below would show a number left behind.
    expect_failed_writes_reported(small.set);
    EXPECT_EQ(name_of(small.set.get_zord().get_module(1).logical_name()), "alu");
    EXPECT_EQ(written(small.set, PB_BIN), file);
}

TEST(AnnotationSet, LeavesTheRecordsInExternalNumbersUntilTheyAreWritten) {
    SMALL_SET small;
    ANNS_ZORD& zord = small.fill().set.get_zord();
    small.table->init_name_fast();
    // Without a stream, the write converts the numbers but puts out nothing and does not change
    // them back.
    ASSERT_TRUE(zord.write(nullptr, PB_BIN));
    // "alu" and "clock" are the first names met after "<UNKNOWN>".
    EXPECT_EQ(zord.get_module(1).logical_name().value(), 1U);
    EXPECT_EQ(zord.get_port(2).logical_name().value(), 2U);
    // A second pass must leave converted numbers alone. Taking 1 for an internal id and converting
    // it again would give another number.
    ASSERT_TRUE(zord.write(nullptr, PB_BIN));
    EXPECT_EQ(zord.get_module(1).logical_name().value(), 1U);

    // As the set writes itself: the symbol file first, then the records.
    std::ostringstream out;
    ASSERT_TRUE(small.set.get_symbol_file().write(out, PB_BIN));
    // With a stream, the records return to internal numbers afterwards, so their names resolve
    // again.
    ASSERT_TRUE(zord.write(&out, PB_BIN));
    EXPECT_EQ(name_of(zord.get_module(1).logical_name()), "alu");
    EXPECT_EQ(name_of(zord.get_port(2).logical_name()), "clock");

    // This time the whole set is written to a stream that fails, and the names must still resolve.
    FAILING_STREAM full(0);
    EXPECT_FALSE(small.set.write(full, PB_BIN));
    EXPECT_EQ(name_of(zord.get_module(1).logical_name()), "alu");
}

TEST(AnnotationSet, ReadsEachTypeOnceAndInAscendingOrder) {
    ANNSS set({});
    // The types are listed out of order and VEK twice, yet there are four records: a module and a
    // graph for ZORD, then the same for VEK. So "max_bcol: 4" must land in the ZORD graph and "z:
    // 9" in the VEK module.
    const std::string header =
        "bounds { n_modules: 1 } annotations { type: VEK } annotations { type: ZORD } annotations { type: VEK }";
    EXPECT_EQ(complaint(set, text_file({header, "logical_name { value: 1 }", "max_bcol: 4", "z: 9", ""}), TEXT_FORM),
              "");
    EXPECT_EQ(name_of(set.get_zord().get_module(0).logical_name()), "alu");
    EXPECT_EQ(set.get_zord().get_graph().max_bcol(), 4);
    EXPECT_EQ(set.get_vek().get_module(0).z(), 9);
    // With one module, -1 and 1 are the nearest indexes on either side of the valid 0.
    for (const int index : {-1, 1}) EXPECT_THROW(set.get_zord().get_module(index), std::out_of_range);
}

TEST(AnnotationSet, MergesBinaryRecordsAndReplacesByTextRecords) {
    for (const int format : {PB_BIN, PB_TXT}) {
        SMALL_SET small;
        ANNS_ZORD& zord = small.set.get_zord();
        // Both modules get a field that the file does not set. In the file, the record of module 0
        // is empty and that of module 1 has only a name, so the two show that even an empty text
        // record clears the old one.
        for (const int module : {0, 1}) small.table->add_pb(zord.get_module(module).mutable_logical_impl(), "fast");

        EXPECT_EQ(complaint(small.set, written(SMALL_SET().fill().set, format), format), "");
        EXPECT_EQ(name_of(zord.get_module(1).logical_name()), "alu");
        for (const int module : {0, 1}) {
            EXPECT_EQ(name_of(zord.get_module(module).logical_impl()), format == PB_BIN ? "fast" : "<UNKNOWN>");
        }
    }
}

TEST(AnnotationSet, KeepsEachNetRecordInItsPlaceAmongEmptyOnes) {
    UTIL::SYMBOL_TABLE* table = util_get_symbol_tables().add_table();
    const auto five_nets = [&] {
        auto set = ann_create_annss(bounds(1, 0, 0, 5));
        set->get_symbol_file().set_internal(table);
        set->add_type(PB::ANNS::ZORD);
        return set;
    };
    for (const int format : {PB_BIN, PB_TXT}) {
        const auto original = five_nets();
        original->get_zord().get_net(1).set_wire_length(2);
        original->get_zord().get_net(3).set_direction(PB::ZORD_NET::UP);
        // Asking for a record must not put anything into it.
        EXPECT_EQ(original->get_zord().get_net(4).ByteSizeLong(), 0U);

        const auto copy = five_nets();
        ANNS_ZORD& zord = copy->get_zord();
        // Net 2 is empty in the file and net 3 has just a direction there. In binary the old
        // lengths 7 and 8 survive the merge; in text both return to 0.
        zord.get_net(2).set_wire_length(7);
        zord.get_net(3).set_wire_length(8);
        EXPECT_EQ(complaint(*copy, written(*original, format), format), "");

        const bool merges = format == PB_BIN;
        EXPECT_EQ(zord.get_net(0).ByteSizeLong(), 0U);
        EXPECT_EQ(zord.get_net(1).wire_length(), 2);
        EXPECT_EQ(zord.get_net(2).wire_length(), merges ? 7 : 0);
        EXPECT_EQ(zord.get_net(3).direction(), PB::ZORD_NET::UP);
        EXPECT_EQ(zord.get_net(3).wire_length(), merges ? 8 : 0);
        EXPECT_EQ(zord.get_net(4).ByteSizeLong(), 0U);
        EXPECT_THROW(zord.get_net(5), std::out_of_range);
        // The lengths left over from the merge make the binary copy differ from the original.
        EXPECT_EQ(copy->equals(*original), !merges);
    }
}

TEST(AnnotationSet, RefusesOtherBoundsOnceItHoldsRecords) {
    SMALL_SET small;
    const std::string before = written(SMALL_SET().fill().set, TEXT_FORM);
    // Seven empty records follow the header, as many as the set's own 2 modules, 1 instance, 3
    // ports and 1 graph would take. So the refusal comes from the bounds and not from a lack of
    // records.
    const RECORDS one_module{"bounds { n_modules: 1 } annotations { type: ZORD }", "", "", "", "", "", "", ""};
    EXPECT_EQ(complaint(small.fill().set, text_file(one_module), TEXT_FORM),
              "The header counts 1 modules, 0 instances, 0 ports and 0 nets, but the set holds records for 2 modules, "
              "1 instances, 3 ports and 0 nets already\nFAILED to read PB::ANNS\n");
    // The refusal must come before any record is touched.
    EXPECT_EQ(written(small.set, TEXT_FORM), before);
}

TEST(AnnotationSet, SaysWhichPartOfAFileIsBad) {
    // The cases move forward through the file: no symbol table, no header, a negative count, an
    // undefined type, and then too few records. Without bounds, a type still needs its graph
    // record: ZORD takes the one empty record and VEK finds none.
    const std::pair<std::string, const char*> cases[] = {
        {"", "FAILED to read ANNSS symbol table"},
        {text_file({}), "FAILED to read PB::ANNSS"},
        {text_file({"bounds { n_ports: -1 } annotations { type: ZORD }", ""}), "FAILED to read PB::ANNSS"},
        {text_file({"annotations { type: UNDEFINED } annotations { type: ZORD }", ""}), "FAILED to read PB::ANNS"},
        {text_file({"annotations { type: ZORD } annotations { type: VEK }", ""}),
         "The VEK records hold 0 of the 1 graph records that the header counts: the file ends there, or the next "
         "record does not read\nFAILED to read PB::ANNS"},
        {text_file({"bounds { n_ports: 3 } annotations { type: ZORD }", "", ""}),
         "The ZORD records hold 2 of the 3 ports that the header counts: the file ends there, or the next record does "
         "not read\nFAILED to read PB::ANNS"},
    };
    for (const auto& [file, report] : cases) {
        EXPECT_EQ(complaint(*ann_create_annss({}), file, TEXT_FORM), std::string(report) + '\n');
    }

    const std::string whole = written(SMALL_SET().fill().set, PB_BIN);
    // Each cut from 0 bytes to one short of the whole must be reported, wherever it falls.
    for (size_t size = 0; size < whole.size(); ++size) {
        EXPECT_NE(complaint(*ann_create_annss({}), whole.substr(0, size), PB_BIN), "") << size;
    }
    // The file lists two names, numbers 0 and 1, so 2 points past them. That comes out as an
    // exception and not as a printed message.
    const std::string unlisted_name =
        text_file({"bounds { n_ports: 1 } annotations { type: ZORD }", "logical_name { value: 2 }", ""});
    EXPECT_THROW(complaint(*ann_create_annss({}), unlisted_name, TEXT_FORM), std::out_of_range);
}

TEST(AnnotationSet, HoldsOnlyTheRecordsThatCameBeforeAFailure) {
    ANNSS set({});
    // The count is the largest an int32_t can hold, so the test could hardly pass if room for all
    // the modules were made before they are read.
    const std::string header = "bounds { n_modules: 2147483647 } annotations { type: ZORD } annotations { type: VEK }";
    EXPECT_EQ(complaint(set, text_file({header, "wpo_width: 3", "garbage", "wpo_width: 4"}), TEXT_FORM),
              "The ZORD records hold 1 of the 2147483647 modules that the header counts: the file ends there, or the "
              "next record does not read\nFAILED to read PB::ANNS\n");
    // The bounds keep the count from the header, although the set holds one module record. Reading
    // stopped at the second one, so the last record was not used and VEK got nothing.
    EXPECT_EQ(set.get_bounds().n_modules(), INT32_MAX);
    EXPECT_EQ(set.get_zord().get_module(0).wpo_width(), 3);
    EXPECT_THROW(set.get_zord().get_module(1), std::out_of_range);
    EXPECT_THROW(set.get_vek().get_module(0), std::out_of_range);

    std::ostringstream out;
    // A set with fewer records than its bounds count cannot be written.
    EXPECT_FALSE(set.write(out, PB_BIN));
}

TEST(AnnotationSet, EndsAtATypeThatIsMissingRepeatedOrMistaken) {
    SMALL_SET small;
    // The leading space tells this condition from the negated one in the next check, which
    // contains the same words.
    EXPECT_INTERNAL_ERROR(small.set.get_vek(), " has_type(type)");
    EXPECT_INTERNAL_ERROR(small.set.add_type(PB::ANNS::ZORD), "!has_type(type)");
    // Here the type exists, but it is asked for as another one.
    EXPECT_INTERNAL_ERROR(small.set.get(PB::ANNS::ZORD).get_vek(), "m_type == PB::ANNS::VEK");
    // A default ANNS belongs to no set, so there is nothing it could return records from.
    EXPECT_INTERNAL_ERROR(ANNS().get_zord(), "m_annss != NULL");
}

}  // namespace
