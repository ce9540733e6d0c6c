/*
 * Checks how modules and ports of an RTL netlist are paired with those of a block netlist. Both
 * netlists are written by hand and joined in MATCHED_NETLISTS, whose `match` is then asked for
 * partners in the direction from RTL to blocks.
 */
#include "vek/vek_match.h"

#include "support/expectations.h"
#include "support/matched_netlists.h"

namespace TESTING {
namespace {

// Makes a port record whose logical name takes the place of the port's own name in matching.
PB::ZORD_APORT named(const PB::SYMBOL& logical_name) {
    PB::ZORD_APORT record;
    *record.mutable_logical_name() = logical_name;
    return record;
}

TEST(ModuleMatch, PairsModulesThatAgreeInLogicalNameAndImplementation) {
    NETLIST_WRITER rtl;
    rtl.module("plain").logical("alu", "DEFAULT");
    rtl.module("twin").logical("alu", "DEFAULT");
    rtl.module("fast").logical("alu", "fast");
    rtl.module("dash").logical("alu", "-");
    // Run together, "al" and "ufast" read the same as "alu" and "fast", so this finds a match if
    // the two parts are not compared separately.
    rtl.module("split").logical("al", "ufast");
    rtl.module("half").logical("ram").record().clear_logical_impl();
    NETLIST_WRITER blc;
    blc.module("half").logical("ram").record().clear_logical_impl();
    blc.module("FAST").logical("alu", "fast");
    blc.module("EARLIER").logical("alu", "DEFAULT");
    blc.module("LATER").logical("alu", "DEFAULT");
    const MATCHED_NETLISTS both(rtl, blc);

    // Of two block modules with equal names the later one wins, and several RTL modules may share
    // it. "-" does not equal "DEFAULT", and a missing implementation matches nothing, not even
    // another missing one.
    const std::pair<const char*, const char*> partners[] = {{"plain", "LATER"}, {"twin", "LATER"}, {"fast", "FAST"},
                                                            {"dash", ""},       {"split", ""},     {"half", ""}};
    for (const auto& [module, expected] : partners) {
        const H2V_IMODULE* partner = both.match.get_match(both.rtl.module(module));
        EXPECT_EQ(partner != nullptr ? partner->get_name().str() : "", expected) << module;
    }
    EXPECT_EQ(both.match.get_match(both.blc.module("FAST")), nullptr);
}

TEST(ModuleMatch, FindsTheRtlPortInEachModuleThatDescribesABlock) {
    NETLIST_WRITER rtl;
    // `w` and `b` both stand for the block's port b, and the first of them is found. In `right`
    // the names are crossed: `x` is a and `a` is c.
    rtl.module("left").block("alu").input("a").input("w", named(rtl.symbol("b"))).input("b").input("extra");
    rtl.module("right").block("alu").input("b").input("a", named(rtl.symbol("c"))).input("x", named(rtl.symbol("a")));
    NETLIST_WRITER blc;
    blc.module("ALU").block("alu").input("a").input("b").input("c");
    const MATCHED_NETLISTS both(rtl, blc);

    const auto rtl_ports = [&](const char* module) {
        TEXTS names;
        for (const char* blc_port : {":a", ":b", ":c"}) {
            const H2V_IPORT* port = both.match.get_rtl_port(both.rtl.module(module), both.blc.port(blc_port));
            names.push_back(port != nullptr ? port->get_name().str() : "none");
        }
        return names;
    };
    EXPECT_THAT(rtl_ports("left"), ::testing::ElementsAre("a", "w", "none"));
    EXPECT_THAT(rtl_ports("right"), ::testing::ElementsAre("x", "b", "a"));

    const UTIL::SYM b = both.blc.symbol("b");
    // There is one name for each RTL port, in port order, so b appears twice, and `extra`, which
    // the block lacks, becomes <UNKNOWN>.
    EXPECT_THAT(both.match.get_port_names(both.rtl.module("left")),
                ::testing::ElementsAre(both.blc.symbol("a"), b, b, both.blc.symbol("<UNKNOWN>")));
}

}  // namespace
}  // namespace TESTING
