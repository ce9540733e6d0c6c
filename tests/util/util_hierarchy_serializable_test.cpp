/*
 * Checks that partitions and modules survive being written and read back. A serializable either
 * wraps an existing object for writing or is created with nullptr and supplies the object that it
 * reads. The caller owns what get_partitions or get_modules then returns, and that object outlives
 * the serializable. Modules refer to names by number, so writer and reader need a matching symbol
 * file.
 */
#include "util/util_hierarchy_serializable.h"

#include <trnvek/pb/graph.pb.h>
#include <trnvek/pb/partitions.pb.h>

#include "support/expectations.h"
#include "support/modules.h"
#include "support/stores.h"
#include "util/util_partitions.h"

namespace TESTING {
namespace {

using PB::H2V::GRAPH_OBJ;

class HierarchySerializable : public ::testing::Test {
protected:
    HierarchySerializable() { m_symbols.set_internal(m_design.table()); }

    const MODULES m_design{{{"T", {{"a", "A"}, {"b", "B"}}, {"p"}}, {"A", {}, {{"x", MODULES::INOUT}}}, {"B"}}};
    UTIL::SYMBOL_FILE m_symbols;
};

TEST_F(HierarchySerializable, StoresPartitionsByTheirModules) {
    const auto partitions = util_create_partitions(m_design.hierarchy());
    // The set puts the top module first by itself: B and A, given as 2 and 1, are stored as 0, 2,
    // 1.
    ASSERT_TRUE(partitions->set({m_design.index("B"), m_design.index("A")}));
    const auto writer = util_create_partitions_serializable(m_design.hierarchy(), partitions.get());
    EXPECT_EQ(written(*writer), record<PB::UTIL::PARTITIONS>("module_indexes: [0, 2, 1]"));
    expect_failed_writes_reported(*writer);

    auto reader = util_create_partitions_serializable(m_design.hierarchy(), nullptr);
    // The partitions are fetched before anything is read, and reading fills this same object.
    const std::unique_ptr<const UTIL::IHIERARCHY::IPARTITIONS> read(reader->get_partitions());
    ASSERT_TRUE(read_into(*reader, written(*writer)));
    reader.reset();
    EXPECT_EQ(printed_in_mode(*read, UTIL::PRINT_FULL), printed_in_mode(*partitions, UTIL::PRINT_FULL));
}

TEST_F(HierarchySerializable, LeavesTheJudgementOfAPartitionListToTheSet) {
    const auto reader = util_create_partitions_serializable(m_design.hierarchy(), nullptr);
    const std::unique_ptr<const UTIL::IHIERARCHY::IPARTITIONS> read(reader->get_partitions());
    // No bytes at all is a failure, but an empty record is a valid list that leaves the top module
    // as the only partition.
    EXPECT_FALSE(read_into(*reader, ""));
    ASSERT_TRUE(read_into(*reader, record<PB::UTIL::PARTITIONS>("")));
    EXPECT_EQ(reader->get_partitions()->get_n_partitions(), 1);
    // There is no module 7, yet the read succeeds. The fault shows only in get_error, so a caller
    // has to check that as well as the result of reading.
    ASSERT_TRUE(read_into(*reader, record<PB::UTIL::PARTITIONS>("module_indexes: [0, 7]")));
    EXPECT_FALSE(reader->get_partitions()->get_error().m_ok);
}

TEST_F(HierarchySerializable, StoresModulesAsTheRecordsOfAGraphFile) {
    // Names are numbered in the order they are written: T, p, A, x, B, and then the instances a
    // and b as 6 and 7. All definitions come before the bodies, so an instance can refer to a
    // later module by its index.
    const std::string definitions = record<GRAPH_OBJ>(R"(type: T_MODULE_DEFS module_defs {
        module_defs { name { value: 1 } ports { name { value: 2 } direction: INPUT } }
        module_defs { name { value: 3 } ports { name { value: 4 } direction: INOUT } }
        module_defs { name { value: 5 } } })");
    const std::string bodies = record<GRAPH_OBJ>(R"(type: T_MODULE_BODIES module_bodies {
        module_bodies { module_index: 0 instances { name { value: 6 } module_index: 1 }
                                        instances { name { value: 7 } module_index: 2 } }
        module_bodies { module_index: 1 } module_bodies { module_index: 2 } })");
    const std::string terminator = record<GRAPH_OBJ>("type: T_TERMINATOR terminator {}");
    const std::string bytes = definitions + bodies + terminator;
    EXPECT_EQ(written(*util_create_modules_serializable(m_design.view(), &m_symbols)), bytes);
    written(m_symbols);

    auto reader = util_create_modules_serializable(nullptr, &m_symbols);
    // Both the terminator and the definitions are required. After a failed read there are no
    // modules to fetch, and the same reader can still take the complete input.
    EXPECT_FALSE(read_into(*reader, definitions + bodies));
    EXPECT_FALSE(read_into(*reader, bodies + terminator));
    EXPECT_EQ(reader->get_modules(), nullptr);
    ASSERT_TRUE(read_into(*reader, bytes));
    const std::unique_ptr<const UTIL::IHIERARCHY::IMODULES> read(reader->get_modules());
    reader.reset();
    EXPECT_EQ(written(*util_create_modules_serializable(read.get(), &m_symbols)), bytes);
}

TEST_F(HierarchySerializable, RefusesAnInstanceOfNoModule) {
    // T has instances of A and B, which this list lacks, so no module index can be written for
    // them.
    const UTIL::MMODULES top_alone(m_design.table(), {m_design.view()->get_module(0)});
    EXPECT_INTERNAL_ERROR(written(*util_create_modules_serializable(&top_alone, &m_symbols)), "Missing module name");
}

}  // namespace
}  // namespace TESTING
