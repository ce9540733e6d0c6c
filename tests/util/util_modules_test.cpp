/*
 * Writes the modules of a small design with one builder and reads them back with another, to check
 * names, directions, order and ownership. The fixture sends the symbol table through the same
 * round trip first, so that the reader resolves names in a table of its own. Failed reads must
 * leave no view behind.
 */
#include "util/util_modules.h"

#include "support/expectations.h"
#include "support/modules.h"
#include "support/stores.h"

namespace TESTING {
namespace {

class ModuleStore : public ::testing::Test {
protected:
    ModuleStore() {
        m_written_symbols.set_internal_const(m_design.table());
        m_writer->set_symbol_file(&m_written_symbols);
        m_writer->set_modules(m_design.view());
    }

    /// Reads into a new store, whose symbols belong to a new table.
    bool read(const std::string& bytes, int format) {
        // Every read needs a fresh reader, since a builder that already holds modules refuses to
        // read, and the symbols must be in place before the modules that use them.
        m_read_symbols = UTIL::SYMBOL_FILE();
        m_read_symbols.set_internal(util_get_symbol_tables().add_table());
        read_into(m_read_symbols, written(m_written_symbols));
        m_reader = util_create_modules_builder();
        m_reader->set_symbol_file(&m_read_symbols);
        const bool is_read = read_into(*m_reader, bytes, format);
        // Taken over even after a failed read, when the builder has no view and the pointer
        // becomes null.
        m_read_view.reset(m_reader->get_modules());
        return is_read;
    }

    const MODULES m_design{
        {{"T", {{"a", "A"}, {"b", "B"}}, {"p", {"q", MODULES::OUTPUT}}}, {"A", {}, {{"x", MODULES::INOUT}}}, {"B"}}};
    UTIL::SYMBOL_FILE m_written_symbols;
    UTIL::SYMBOL_FILE m_read_symbols;
    std::unique_ptr<UTIL::IMODULES_BUILDER> m_writer = util_create_modules_builder();
    std::unique_ptr<UTIL::IMODULES_BUILDER> m_reader;
    /// The store hands a view that it read to its caller.
    std::unique_ptr<const UTIL::IHIERARCHY::IMODULES> m_read_view;
};

// The digit after a port is its direction: p is an input (0), q an output (1) and x an inout (2).
// Instances follow as module:instance.
TEST_F(ModuleStore, ReadsBackEveryNameAndDirectionInOrder) {
    for (const int format : {PB_BIN, PB_TXT}) {
        ASSERT_TRUE(read(written(*m_writer, format), format));
        EXPECT_EQ(describe(*m_reader->get_modules()), "T(p0q1 A:a B:b)A(x2)B()");
        EXPECT_EQ(m_reader->get_modules()->get_symbol_table(), m_read_symbols.get_internal());
    }
}

TEST_F(ModuleStore, LeavesTheViewThatItReadToTheCaller) {
    ASSERT_TRUE(read(written(*m_writer), PB_BIN));
    m_reader.reset();
    EXPECT_EQ(describe(*m_read_view), "T(p0q1 A:a B:b)A(x2)B()");
}

TEST_F(ModuleStore, KeepsNoViewOfASectionThatIsCutShort) {
    const std::string bytes = written(*m_writer);
    EXPECT_EQ(output_of([&] { EXPECT_FALSE(read("", PB_BIN)); }), "failed reading pb_modules\n");
    // One byte short, the leading record still reads and the last module fails, hence the
    // different message.
    EXPECT_EQ(output_of([&] { EXPECT_FALSE(read(bytes.substr(0, bytes.size() - 1), PB_BIN)); }),
              "failed reading pb_module\n");
    EXPECT_EQ(printed(*m_reader), "MODULES_BUILDER {\n   m_modules = NULL\n}");
}

TEST_F(ModuleStore, ReportsAFailedStreamAndRefusesMisuse) {
    expect_failed_writes_reported(*m_writer);
    EXPECT_INTERNAL_ERROR(read_into(*m_writer, ""), "m_modules == NULL");
    EXPECT_INTERNAL_ERROR(written(*util_create_modules_builder()), "m_modules != NULL");
}

}  // namespace
}  // namespace TESTING
