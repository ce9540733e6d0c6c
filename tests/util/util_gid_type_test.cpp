/*
 * Checks the list that numbers GID types and the text form of a single type. A type is a class, a
 * name and, for GLOBAL ones, an optional length from 0 to 63. Its position in the list is the
 * index that a packed GID carries, so adding a type again must give back the old number.
 */
#include "util/util_gid_type.h"

#include "support/gid_map.h"
#include "support/stores.h"

namespace TESTING {
namespace {

using PB_TYPE = PB::GID_TYPE;
using UTIL::GID_TYPE;

// m_types is a separate list that starts empty; the fixture's m_builder keeps its own two types.
class GidTypes : public GID_MAP_TEST {
protected:
    GidTypes() { m_types.set_symbol_file(&m_symbols); }

    UTIL::GID_TYPE_BUILDER m_types;
    const UTIL::SYM m_name = symbol("M");
};

TEST_F(GidTypes, NumbersEachTypeOnceInOrderOfArrival) {
    // The second round finds what the first one added. No length and length 0 are different types,
    // with indexes 1 and 2.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(m_types.find_or_add_gid_type(GLOBAL, m_name, 63), 0);
        EXPECT_EQ(m_types.find_or_add_gid_type(GLOBAL, m_name, NO_LENGTH), 1);
        EXPECT_EQ(m_types.find_or_add_gid_type(GLOBAL, m_name, 0), 2);
        EXPECT_EQ(m_types.find_or_add_gid_type(PB_TYPE::INPUT, m_name, NO_LENGTH), 3);
        EXPECT_EQ(m_types.find_or_add_gid_type(PB_TYPE::INPUT, symbol("N"), NO_LENGTH), 4);
    }
    // A lookup ignores the length of a class that has none, whereas adding INPUT with a length is
    // an internal error.
    EXPECT_EQ(m_types.find_gid_type_index(PB_TYPE::INPUT, m_name, 700), 3);
    EXPECT_EQ(m_types.find_gid_type_index(PB_TYPE::RE, m_name, NO_LENGTH), -1);
    EXPECT_EQ(m_types.find_gid_type(GLOBAL, m_name, 0), GID_TYPE(GLOBAL, m_name, 0));
    EXPECT_NE(m_types.get_gid_type(0), m_types.get_gid_type(2));
}

TEST_F(GidTypes, RefusesWhatNoListCanHold) {
    EXPECT_THROW(m_types.find_or_add_gid_type(GLOBAL, m_name, 64), std::out_of_range);
    EXPECT_THROW(m_types.find_gid_type_index(GLOBAL, m_name, -2), std::out_of_range);
    EXPECT_THROW(m_types.find_or_add_gid_type(PB_TYPE::INVALID, m_name, NO_LENGTH), std::out_of_range);
    // find_gid_type throws for a type that is not listed, where find_gid_type_index returns -1.
    EXPECT_THROW(m_types.find_gid_type(GLOBAL, m_name, 1), std::out_of_range);
    // Index 0 is still free, so the refused additions above left nothing in the list.
    EXPECT_THROW(m_types.get_gid_type(0), std::out_of_range);
    EXPECT_INTERNAL_ERROR(m_types.find_or_add_gid_type(PB_TYPE::INPUT, m_name, 7), "l == IGID_TYPE::LENGTH_INVALID");
    EXPECT_INTERNAL_ERROR(m_types.add_global_gid_types({{UTIL::SYM(), 1}}), "name.is_known()");
    EXPECT_INTERNAL_ERROR(printed(GID_TYPE(PB_TYPE::BLC_INTERNAL_RE, m_name)), "Should not reach here");

    const std::string header = record<PB::GID_TYPES>("num_gid_type: 1");
    EXPECT_FALSE(read_into(m_types, header + record<PB_TYPE>("gclass: INVALID length: -1")));
    EXPECT_FALSE(read_into(m_types, header + record<PB_TYPE>("gclass: GLOBAL length: 64")));
    EXPECT_FALSE(read_into(m_types, record<PB::GID_TYPES>("num_gid_type: 4000000000")));
}

TEST_F(GidTypes, ParsesAndPrintsTheirText) {
    // Digits are a length only after a single letter, so LL3 is a name. Only the last suffix gives
    // the class, and only with a name before it: A_RE_OUTPUT is the OUTPUT of A_RE, while _INPUT
    // is a plain name. CC_DCM_GMUX_RE is an exception and keeps its suffix in the name.
    const std::pair<std::string, GID_TYPE> cases[] = {
        {"H12", {GLOBAL, symbol("H"), 12}},
        {"V0", {GLOBAL, symbol("V"), 0}},
        {"H", GID_TYPE(symbol("H"))},
        {"HX", GID_TYPE(symbol("HX"))},
        {"LL3", GID_TYPE(symbol("LL3"))},
        {"H4_X", GID_TYPE(symbol("H4_X"))},
        {"H4_RE", {PB_TYPE::RE, symbol("H4")}},
        {"A_B_INPUT", {PB_TYPE::INPUT, symbol("A_B")}},
        {"A_RE_OUTPUT", {PB_TYPE::OUTPUT, symbol("A_RE")}},
        {"A_OUT", GID_TYPE(symbol("A_OUT"))},
        {"_INPUT", GID_TYPE(symbol("_INPUT"))},
        {"CC_DCM_GMUX_RE", GID_TYPE(symbol("CC_DCM_GMUX_RE"))},
    };
    for (const auto& [text, type] : cases) {
        EXPECT_EQ(parsed<GID_TYPE>(" \n" + text + "\tmore"), type) << text;
        EXPECT_EQ(printed(type), text);
    }
    // A name that is not in the symbol table parses to an unknown symbol instead of failing.
    EXPECT_TRUE(parsed<GID_TYPE>("NOWHERE_RE").get_name().is_unknown());
    EXPECT_THROW(parsed<GID_TYPE>("  "), std::out_of_range);
}

TEST_F(GidTypes, PrintsTheList) {
    EXPECT_EQ(printed(*m_builder->get_gid_types()),
              "GID_TYPE_BUILDER {\n   m_gid_types = {(2)\n      [0] = (GLOBAL) H4\n      [1] = (GLOBAL) LL\n   }\n}\n");
}

}  // namespace
}  // namespace TESTING
