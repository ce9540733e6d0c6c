/*
 * Checks symbol tables, which turn names into integer symbols and back, and the registry that
 * hands out the tables. A symbol keeps its table id in the top byte and its name id in the lower
 * 24 bits, where name id 0 stands for the unknown name. The fixture clears the shared registry and
 * adds two tables, so values such as 0x01000001 can be written out. The plain calls work at once,
 * while the fast ones need init_name_fast() first.
 */
#include "util/util_symbol.h"

#include <string>
#include <vector>

#include <trnvek/util_streams.h>

#include "support/expectations.h"

namespace TESTING {
namespace {

using NS_SYMBOL::SYM;
using ::testing::ElementsAre;
using UTIL::SYMBOL_TABLE;

/// Starts from an empty registry, so that the ids of the tables are known.
class Symbols : public ::testing::Test {
protected:
    // Members are initialised in this order, so m_other gets table id 0 and m_table gets id 1, on
    // which the expected values rely.
    UTIL::SYMBOL_TABLES& m_registry = util_get_symbol_tables(true);
    SYMBOL_TABLE* m_other = m_registry.add_table();
    SYMBOL_TABLE* m_table = m_registry.add_table();
};

TEST_F(Symbols, NumberEachNameOnceBehindTheUnknownOne) {
    EXPECT_EQ(m_table->add("clk").get_value(), 0x01000001U);
    // The empty string is an ordinary name with its own id, not the unknown name. Only the literal
    // text of the unknown name maps to id 0.
    EXPECT_EQ(m_table->add("").get_value(), 0x01000002U);
    EXPECT_EQ(m_table->add("clk").get_value(), 0x01000001U);
    EXPECT_EQ(m_table->add("<UNKNOWN>").get_value(), 0x01000000U);

    EXPECT_EQ(m_table->find_symbol("clk"), SYM(1, 1));
    EXPECT_EQ(m_table->find_symbol("absent"), SYM(1, 0));
    EXPECT_TRUE(m_table->lookup("absent").is_unknown());
    EXPECT_EQ(m_table->get_n_names(), 3U);
    EXPECT_EQ(m_table->get_symbol(1).str(), "clk");
    // Name id 0 is exempt from the check of the table id, so table 1 answers even for a symbol of
    // table 7.
    EXPECT_EQ(m_table->get_name(SYM(7, 0)), "<UNKNOWN>");
    // Symbols compare as unsigned values: 0x01FFFFFF is below 0x80000000, which a signed
    // comparison would take for a negative number.
    EXPECT_TRUE(SYM(1, SYM::MAX_NAME_ID) < SYM(128, 0));
}

TEST_F(Symbols, KeepTheirNamesInPlaceWhileTheTableGrows) {
    const SYM first = m_table->add("first");
    // get_name_fast() fails without this call. Names added later are covered too, as "999" shows
    // below.
    m_table->init_name_fast();
    const std::string* name = &first.get_name_fast();
    for (int i = 0; i < 1000; ++i) m_table->add(std::to_string(i));

    EXPECT_EQ(&first.get_name_fast(), name);
    EXPECT_EQ(m_table->lookup("first"), first);
    EXPECT_EQ(m_table->lookup("999").str_fast(), "999");
}

TEST_F(Symbols, FindEachNameByItsOwnTextAmongNamesThatDifferInOneCharacter) {
    // Short names and names too long to be kept inside their string, some of them a prefix of others.
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i) {
        names.push_back("n" + std::to_string(i));
        names.push_back("a_net_name_long_enough_to_live_on_the_heap_" + std::to_string(i));
    }
    // The third character is a null. "n1" is in the list as well, so a comparison that stops at
    // the null would confuse the two.
    names.push_back(std::string("n1\0", 3));
    for (const std::string& name : names) m_table->add(name);

    // The names all differ, and id 0 is taken by the unknown name, so position 0 has id 1. Adding
    // a name again must not make an entry: 6001 names and the unknown one give 6002.
    for (uint32_t id = 0; id < names.size(); ++id) {
        EXPECT_EQ(m_table->lookup(names[id]).get_name_id(), id + 1) << names[id];
        EXPECT_EQ(m_table->add(names[id]).get_name_id(), id + 1) << names[id];
    }
    EXPECT_EQ(m_table->get_n_names(), names.size() + 1);
    EXPECT_TRUE(m_table->lookup("n3000").is_unknown());
    EXPECT_TRUE(m_table->lookup("a_net_name_long_enough_to_live_on_the_heap_").is_unknown());
}

TEST_F(Symbols, ComeFromAndGoToListsOfNames) {
    m_table->add("b");
    PB::SYMBOL_TABLE names;
    for (const char* name : {"a", "b", "a"}) names.add_names(name);
    // The nine elements must be gone after the call, which leaves one symbol for each name in the
    // list.
    std::vector<SYM> symbols(9);
    m_table->add_names(names, symbols);
    EXPECT_THAT(symbols, ElementsAre(SYM(1, 2), SYM(1, 1), SYM(1, 2)));

    m_table->write_names(&names);
    EXPECT_THAT(names.names(), ElementsAre("a", "b", "a", "<UNKNOWN>", "b", "a"));
}

TEST_F(Symbols, TakeTheTextsOfAListThatTheyMayEmpty) {
    const std::string first = "a_name_long_enough_to_live_on_the_heap";
    const std::string known = first + "_known";
    m_table->add(known);
    m_table->init_name_fast();
    PB::SYMBOL_TABLE names;
    for (const std::string& name : {first, std::string("b"), first, known}) names.add_names(name);
    const PB::SYMBOL_TABLE texts = names;
    std::vector<SYM> symbols;
    UTIL::SYMBOL_TABLES::take_names(m_table, names, symbols);

    EXPECT_THAT(symbols, ElementsAre(SYM(1, 2), SYM(1, 3), SYM(1, 2), SYM(1, 1)));
    for (int i = 0; i < texts.names_size(); ++i) EXPECT_EQ(m_table->get_name(symbols[i]), texts.names(i));
    EXPECT_EQ(m_table->lookup(first), SYM(1, 2));
    EXPECT_EQ(m_table->get_n_names(), 4U);
}

TEST_F(Symbols, ThatATableDoesNotHoldAreErrors) {
    const SYM clk = m_table->add("clk");
    EXPECT_INTERNAL_ERROR(m_table->get_symbol(2), "index < m_map.size()");
    EXPECT_INTERNAL_ERROR(m_other->get_name(clk),
                          "(symbol.get_name_id() == 0) || (symbol.get_table_id() == m_table_id)");
    EXPECT_INTERNAL_ERROR(SYM(1, 2).get_name(), "Unknown symbol: name_id = 2 table_id = 1");
    EXPECT_INTERNAL_ERROR(
        clk.get_name_fast(),
        "Fast symbol lookup is not initialized. Number of symbols initialized: 0. Call init_name_fast() first!");

    m_table->init_name_fast();
    // Unlike get_name(), the fast call checks the table even for name id 0.
    EXPECT_INTERNAL_ERROR(m_table->get_name_fast(SYM(0, 0)), "symbol.get_table_id() == m_table_id");
    EXPECT_THROW(SYM(1, 2).get_name_fast(), std::out_of_range);
    EXPECT_THROW(SYM(2, 0).get_name(), std::out_of_range);
}

// Takes more than a gigabyte, so it runs only with --gtest_also_run_disabled_tests.
TEST_F(Symbols, DISABLED_FillATableButNeverWrapAround) {
    for (uint32_t id = 1; id <= SYM::MAX_NAME_ID; ++id) m_table->add(std::to_string(id));
    // A full table still finds the names it holds. A new one is refused, since the next value,
    // 0x02000000, would belong to table 2.
    EXPECT_EQ(m_table->add("16777215").get_value(), 0x01FFFFFFU);
    EXPECT_INTERNAL_ERROR(m_table->add("one more"), "Symbol table 1 is full");
}

TEST_F(Symbols, TableIdsComeBackOnlyAfterClearing) {
    const SYM clk = m_table->add("clk");
    // Deleting a table leaves a null entry in the registry. m_table must not be used from here on.
    std::unique_ptr<SYMBOL_TABLE>(m_table).reset();
    EXPECT_EQ(m_registry.get_table(1), nullptr);
    EXPECT_INTERNAL_ERROR(clk.get_name(), "table != NULL");

    UTIL::SYMBOL_TABLES::create_scratch_table();
    // The scratch table took no id and the freed id 1 is not given out again, so the next ids are
    // 2 to 255. The registry is then full although entry 1 is null.
    for (uint32_t id = 2; id < 256; ++id) ASSERT_EQ(m_registry.add_table()->get_table_id(), id);
    EXPECT_EQ(m_registry.get_table(0), m_other);
    EXPECT_INTERNAL_ERROR(m_registry.add_table(), "i < MAX_TABLES");
    EXPECT_INTERNAL_ERROR(m_registry.get_table(256), "table_id < MAX_TABLES");

    util_clear_symbol_tables();
    EXPECT_THROW(m_registry.get_table(0), std::out_of_range);
    EXPECT_EQ(m_registry.add_table()->get_table_id(), 0U);
}

TEST_F(Symbols, PrintWithTheirTableWithoutPreparation) {
    std::ostringstream out;
    const std::unique_ptr<UTIL::IINDENT> indent(util_create_indent(out));
    out << util_print_table_id << m_table->add("clk");
    EXPECT_EQ(out.str(), "(1 : clk)");
}

TEST_F(Symbols, PrintTheirTableInDecimalWhateverTheBaseOfTheStream) {
    // 10 is the first id that looks different in hexadecimal. The 255 printed later shows that the
    // stream keeps its base.
    SYMBOL_TABLE* table = m_table;
    while (table->get_table_id() < 10) table = m_registry.add_table();
    std::ostringstream out;
    const std::unique_ptr<UTIL::IINDENT> indent(util_create_indent(out));
    out << std::hex << util_print_table_id << table->add("clk") << ' ' << 255;
    EXPECT_EQ(out.str(), "(10 : clk) ff");
}

TEST_F(Symbols, PrintAsARegistryOfTables) {
    std::unique_ptr<SYMBOL_TABLE>(m_other).reset();
    m_table->add("clk");
    m_table->init_name_fast();
    EXPECT_EQ(printed(m_registry),
              "SYMBOL_TABLES {\n"
              "   m_tables.size() = 2\n"
              "   table[0] = NULL\n"
              "   table[1] = \n"
              "   SYMBOL_TABLE {\n"
              "      m_table_id = 1\n"
              "      m_unknown = <UNKNOWN>\n"
              "      m_map = {\n"
              "         [<UNKNOWN>] = 0\n"
              "         [clk] = 1\n"
              "      }\n"
              "   }\n"
              "}\n");
}

TEST(SymbolRegistry, StartsWithATableForTheDefaultSymbol) {
    // A registry built directly has table 0 from the start, whereas the cleared one of the fixture
    // gives id 0 to the first table added.
    const UTIL::SYMBOL_TABLES registry;
    EXPECT_EQ(registry.get_table(0)->get_name(SYM()), "<UNKNOWN>");
}

}  // namespace
}  // namespace TESTING
