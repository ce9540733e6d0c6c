#pragma once

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "support/expectations.h"
#include "support/modules.h"
#include "util/util_gid_builder.h"
#include "util/util_symbol_file.h"

/// Expects `statement` to print `report` on standard output and then to end in the internal error "false".
#define EXPECT_RANGE_REPORT(statement, report) \
    EXPECT_INTERNAL_ERROR((std::cout.rdbuf(std::cerr.rdbuf()), statement), report "IE ")

namespace TESTING {

constexpr UTIL::GCLASS GLOBAL = PB::GID_TYPE::GLOBAL;
constexpr int NO_LENGTH = UTIL::IGID_TYPE::LENGTH_INVALID;

/// A 64-bit builder for a grid of 2 x 3 x 4 cells with the types H4 and LL, over a small design whose nodes are
/// 1 "/a", 2 to 5 "/a:p" to "/a:s", and 6 to 9 ":w" to ":z".
class GID_MAP_TEST : public ::testing::Test {
protected:
    GID_MAP_TEST() {
        m_symbols.set_internal_const(m_design.table());
        m_builder->set_symbol_file(&m_symbols);
        m_builder->set_dimensions(2, 3, 4);
        m_builder->add_global_gid_types({{symbol("H"), 4}, {symbol("LL"), NO_LENGTH}});
    }

    UTIL::SYM symbol(const std::string& name) const { return m_design.symbol(name); }

    template <class T>
    static T parsed(const std::string& text, T value = {}) {
        std::istringstream in(text);
        in >> value;
        return value;
    }
    static UTIL::GID64 gid(const std::string& text) { return parsed<UTIL::GID64>(text); }

    const MODULES m_design{{{"T", {{"a", "A"}}, {"w", "x", "y", "z"}}, {"A", {}, {"p", "q", "r", "s"}}}};
    UTIL::SYMBOL_FILE m_symbols;
    std::unique_ptr<UTIL::IGID_BUILDER> m_builder = util_create_gid64_builder();
};

}  // namespace TESTING
