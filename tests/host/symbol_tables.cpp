#include <gtest/gtest.h>

#include <trnvek/util_symbol.h>

namespace {

/// Every build takes two of the 256 table ids of the process, so a host that makes many must give them back.
class CLEAR_AFTER_TEST final : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { util_clear_symbol_tables(); }
};

[[maybe_unused]] const bool s_clearing =
    (::testing::UnitTest::GetInstance()->listeners().Append(new CLEAR_AFTER_TEST), true);

}  // namespace
