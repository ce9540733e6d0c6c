#include <gtest/gtest.h>

#include "util/util_symbol.h"

namespace {

/// A process has only 256 table ids. This lets every test start with the registry of a new process.
class SYMBOL_TABLE_RESET final : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { util_get_symbol_tables(true).add_table(); }
};

[[maybe_unused]] const bool s_registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SYMBOL_TABLE_RESET);
    return true;
}();

}  // namespace
