#include "util/util_aliases.h"

#include "support/expectations.h"

namespace TESTING {
namespace {

using ::testing::ElementsAre;
using UTIL::IALIASES;
using UTIL::NODE;

// Drivers have one digit here, and aliases two. Each test attaches aliases by three calls and again by the one that
// does all three.
class Aliases : public ::testing::TestWithParam<bool> {
protected:
    bool attach(NODE alias, NODE driver) {
        if (GetParam()) return m_aliases->add_alias_with_driver(alias, driver);
        return m_aliases->add_driver(driver, nullptr) && m_aliases->add_alias(alias, nullptr) &&
               m_aliases->add_alias_to_driver(alias, driver);
    }

    uint64_t add(NODE node) {
        uint64_t type = 0;
        EXPECT_TRUE(node < 10 ? m_aliases->add_driver(node, &type) : m_aliases->add_alias(node, &type));
        return type;
    }

    const std::unique_ptr<UTIL::IALIASES_BUILDER> m_aliases = util_create_aliases_builder();
};

TEST_P(Aliases, ANetWithOneDriver) {
    EXPECT_EQ(m_aliases->get_driver(1), UTIL::INVALID_NODE);
    EXPECT_THROW(m_aliases->get_drivers(1), std::out_of_range);
    EXPECT_EQ(add(1), IALIASES::NEW_DRIVER);
    EXPECT_EQ(add(10), IALIASES::NEW_ALIAS);
    EXPECT_EQ(m_aliases->get_driver(1), 1U);
    EXPECT_EQ(m_aliases->get_driver(10), IALIASES::NEW_ALIAS);

    EXPECT_TRUE(attach(10, 1));
    EXPECT_EQ(add(1), IALIASES::SD_DRIVER);
    EXPECT_EQ(add(10), IALIASES::SD_ALIAS);
    EXPECT_EQ(m_aliases->get_driver(10), 1U);
    EXPECT_FALSE(m_aliases->is_multiply_driven(10));
    EXPECT_INTERNAL_ERROR(m_aliases->get_drivers(10), "(node_type == MD_DRIVER) || (node_type == MD_ALIAS)");
}

TEST_P(Aliases, DriversJoinANetWithAllTheirAliases) {
    const std::pair<NODE, NODE> pairs[] = {{10, 3}, {11, 3}, {10, 1}, {12, 2}, {13, 2},
                                           {12, 3}, {14, 1}, {13, 4}, {15, 5}};
    for (const auto& [alias, driver] : pairs) EXPECT_TRUE(attach(alias, driver));
    for (const NODE node : {1, 2, 3, 4, 10, 11, 12, 13, 14}) {
        EXPECT_EQ(add(node), node < 10 ? IALIASES::MD_DRIVER : IALIASES::MD_ALIAS) << node;
        EXPECT_TRUE(m_aliases->is_multiply_driven(node));
        EXPECT_EQ(m_aliases->get_driver(node), 3U);
        EXPECT_THAT(m_aliases->get_drivers(node), ElementsAre(3, 1, 2, 4));
    }
    EXPECT_FALSE(m_aliases->is_multiply_driven(15));

    add(6);
    add(16);
    EXPECT_EQ(printed(*m_aliases),
              "ALIASES_BUILDER {\n   new aliases: {16 } \n   singlely driven nets: \n   (5) { 15 5 } \n   (6) { 6 } \n"
              "   multiply driven nets: \n   (3 1 2 4 ) {1 2 3 4 10 11 12 13 14 }\n"
              "   sd_driver_to_aliases: \n   5->15\n}");
}

TEST_P(Aliases, TakeAnAliasAgainForANetThatHasItAlready) {
    EXPECT_TRUE(attach(10, 1) && attach(10, 1) && attach(11, 3) && attach(10, 2) && attach(10, 2) && attach(10, 1));
    EXPECT_EQ(add(3), IALIASES::SD_DRIVER);
    EXPECT_EQ(m_aliases->get_driver(11), 3U);
    EXPECT_THAT(m_aliases->get_drivers(10), ElementsAre(1, 2));
}

TEST_P(Aliases, MergeTwoMultiplyDrivenNetsThatShareAnAlias) {
    EXPECT_TRUE(attach(10, 1) && attach(10, 2) && attach(12, 4) && attach(12, 5) && attach(13, 6));
    EXPECT_TRUE(attach(10, 4));
    EXPECT_TRUE(attach(13, 5));
    for (const NODE node : {1, 2, 4, 5, 6, 10, 12, 13}) {
        EXPECT_EQ(m_aliases->get_driver(node), 1U) << node;
        EXPECT_THAT(m_aliases->get_drivers(node), ElementsAre(1, 2, 4, 5, 6)) << node;
    }
    EXPECT_EQ(printed(*m_aliases),
              "ALIASES_BUILDER {\n   new aliases: {} \n   singlely driven nets: \n"
              "   multiply driven nets: \n   (1 2 4 5 6 ) {1 2 4 5 6 10 12 13 }\n"
              "   sd_driver_to_aliases: \n}");
}

TEST_P(Aliases, RefusesNodesInTheWrongRole) {
    EXPECT_TRUE(attach(10, 1) && attach(10, 2) && attach(11, 3));
    uint64_t type = 0;
    EXPECT_FALSE(m_aliases->add_driver(11, &type));
    EXPECT_FALSE(m_aliases->add_alias(3, &type));
    EXPECT_EQ(type, 0U);
    const std::pair<NODE, NODE> pairs[] = {{19, 3}, {11, 9}, {3, 1}, {11, 10}};
    for (const auto& [alias, driver] : pairs) EXPECT_FALSE(m_aliases->add_alias_to_driver(alias, driver)) << alias;
    EXPECT_INTERNAL_ERROR(m_aliases->add_driver(IALIASES::MD_DRIVER, nullptr), "(n != NEW_DRIVER) && (n != NEW_ALIAS)");
}

TEST_P(Aliases, AttachesAnAliasWithItsDriverInOneCall) {
    EXPECT_TRUE(attach(10, 1) && attach(11, 3));
    EXPECT_TRUE(m_aliases->add_alias_with_driver(5, 5));
    EXPECT_EQ(add(5), IALIASES::NEW_DRIVER);
    EXPECT_TRUE(m_aliases->add_alias_with_driver(12, 2));
    EXPECT_EQ(add(2), IALIASES::SD_DRIVER);
    EXPECT_EQ(m_aliases->get_driver(12), 2U);

    EXPECT_FALSE(m_aliases->add_alias_with_driver(3, 1));
    EXPECT_FALSE(m_aliases->add_alias_with_driver(11, 10));
    EXPECT_EQ(m_aliases->get_driver(11), 3U);
    EXPECT_INTERNAL_ERROR(m_aliases->add_alias_with_driver(IALIASES::SD_ALIAS, 1),
                          "(n != NEW_DRIVER) && (n != NEW_ALIAS)");
}

// Here the nodes lie further apart: some pairs more than a page of the table, and some on one page with the alias
// below its driver, so that adding the alias moves the driver's state.
TEST_P(Aliases, AttachesNodesFarApartOrInEitherOrder) {
    const std::pair<NODE, NODE> pairs[] = {{5000, 7}, {20, 3000}, {3001, 3002}, {1, 2}, {900, 2048}, {2047, 2049}};
    for (const auto& [alias, driver] : pairs) EXPECT_TRUE(attach(alias, driver));
    for (const auto& [alias, driver] : pairs) {
        uint64_t type = 0;
        EXPECT_TRUE(m_aliases->add_driver(driver, &type));
        EXPECT_EQ(type, IALIASES::SD_DRIVER) << driver;
        EXPECT_EQ(m_aliases->get_driver(alias), driver);
    }
}

INSTANTIATE_TEST_SUITE_P(OneCallOrThree, Aliases, ::testing::Bool());

}  // namespace
}  // namespace TESTING
