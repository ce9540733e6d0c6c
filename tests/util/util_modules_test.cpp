#include "util/util_modules.h"

#include "support/expectations.h"
#include "support/modules.h"

namespace TESTING {
namespace {

using UTIL::ISERIALIZABLE;

/// Every name and direction of a view, in order.
std::string describe(const UTIL::IHIERARCHY::IMODULES& view) {
    std::ostringstream out;
    for (int m = 0; m < view.get_n_modules(); ++m) {
        const UTIL::IHIERARCHY::IMODULE& module = view.get_module(m);
        out << module << '(';
        for (int i = 0; i < module.get_n_ports(); ++i) out << module.get_port(i) << module.get_port(i).get_direction();
        for (int i = 0; i < module.get_n_instances(); ++i) out << ' ' << module.get_instance(i);
        out << ')';
    }
    return out.str();
}

class ModuleStore : public ::testing::Test {
protected:
    ModuleStore() {
        m_written_symbols.set_internal_const(m_design.table());
        m_writer->set_symbol_file(&m_written_symbols);
        m_writer->set_modules(m_design.view());
    }

    std::string write(int format) {
        std::ostringstream out;
        EXPECT_TRUE(m_writer->write(out, format));
        return out.str();
    }

    /// Reads into a new store, whose symbols belong to a new table.
    bool read(const std::string& bytes, int format) {
        std::stringstream symbols;
        m_written_symbols.write(symbols, format);
        m_read_symbols = UTIL::SYMBOL_FILE();
        m_read_symbols.set_internal(util_get_symbol_tables().add_table());
        m_read_symbols.read(symbols, format);
        m_reader = util_create_modules_builder();
        m_reader->set_symbol_file(&m_read_symbols);
        std::istringstream in(bytes);
        return m_reader->read(in, format);
    }

    const MODULES m_design{
        {{"T", {{"a", "A"}, {"b", "B"}}, {"p", {"q", MODULES::OUTPUT}}}, {"A", {}, {{"x", MODULES::INOUT}}}, {"B"}}};
    UTIL::SYMBOL_FILE m_written_symbols;
    UTIL::SYMBOL_FILE m_read_symbols;
    std::unique_ptr<UTIL::IMODULES_BUILDER> m_writer = util_create_modules_builder();
    std::unique_ptr<UTIL::IMODULES_BUILDER> m_reader;
};

TEST_F(ModuleStore, ReadsBackEveryNameAndDirectionInOrder) {
    for (const int format : {ISERIALIZABLE::PB_BIN, ISERIALIZABLE::PB_TXT}) {
        ASSERT_TRUE(read(write(format), format));
        EXPECT_EQ(describe(*m_reader->get_modules()), "T(p0q1 A:a B:b)A(x2)B()");
        EXPECT_EQ(m_reader->get_modules()->get_symbol_table(), m_read_symbols.get_internal());
    }
}

TEST_F(ModuleStore, KeepsNoViewOfASectionThatIsCutShort) {
    const std::string bytes = write(ISERIALIZABLE::PB_BIN);
    EXPECT_EQ(output_of([&] { EXPECT_FALSE(read("", ISERIALIZABLE::PB_BIN)); }), "failed reading pb_modules\n");
    EXPECT_EQ(output_of([&] { EXPECT_FALSE(read(bytes.substr(0, bytes.size() - 1), ISERIALIZABLE::PB_BIN)); }),
              "failed reading pb_module\n");
    EXPECT_EQ(printed(*m_reader), "MODULES_BUILDER {\n   m_modules = NULL\n}");
}

TEST_F(ModuleStore, ReportsAFailedStreamAndRefusesMisuse) {
    std::stringstream failed;
    failed.setstate(std::ios::badbit);
    EXPECT_FALSE(m_writer->write(failed, ISERIALIZABLE::PB_BIN));
    EXPECT_INTERNAL_ERROR(m_writer->read(failed, ISERIALIZABLE::PB_BIN), "m_modules == NULL");
    EXPECT_INTERNAL_ERROR(util_create_modules_builder()->write(failed, ISERIALIZABLE::PB_BIN), "m_modules != NULL");
}

}  // namespace
}  // namespace TESTING
