/*
 * Builds one small circuit and checks how a block and its implementation are joined into a name,
 * with a double underscore between them.
 */
#include "h2v/h2v_zord.h"

#include "support/expectations.h"
#include "support/netlist.h"

namespace {

using namespace TESTING;

TEST(BlockName, LeavesOutTheDefaultImplementationAndADashOnlyWhereTheDashStandsForIt) {
    struct ROW {
        const char* implementation;
        H2V_DASH dash;
        const char* name;
    };
    // Only the exact text DEFAULT is left out, so default in small letters stays. A dash is left
    // out under AS_DEFAULT and kept under AS_IMPLEMENTATION, which gives RAM__-.
    const ROW rows[] = {
        {"DEFAULT", H2V_DASH::AS_DEFAULT, "RAM"},
        {"DEFAULT", H2V_DASH::AS_IMPLEMENTATION, "RAM"},
        {"-", H2V_DASH::AS_DEFAULT, "RAM"},
        {"-", H2V_DASH::AS_IMPLEMENTATION, "RAM__-"},
        {"BIG", H2V_DASH::AS_DEFAULT, "RAM__BIG"},
        {"BIG", H2V_DASH::AS_IMPLEMENTATION, "RAM__BIG"},
        {"default", H2V_DASH::AS_DEFAULT, "RAM__default"},
    };
    CIRCUIT circuit;
    for (const ROW& row : rows)
        circuit.module(std::string("ram_") + row.implementation).logical("RAM", row.implementation);
    const NETLIST netlist(circuit);
    for (const ROW& row : rows) {
        const PB::ZORD_MODULE& record = netlist.zord().get(netlist.module(std::string("ram_") + row.implementation));
        EXPECT_EQ(h2v_block_name(record, row.dash), row.name) << row.implementation;
    }
}

}  // namespace
