#include "h2v/h2v_fan.h"

#include <string>
#include <utility>
#include <vector>

#include "support/expectations.h"
#include "support/netlist.h"

namespace {

using namespace TESTING;
using ::testing::ElementsAreArray;

/// The ends that a top module with the ports "a" and "b" and an instance "x" with the pins "i" and "o" offers.
class Fan : public ::testing::Test {
protected:
    static NETLIST netlist() {
        CIRCUIT circuit;
        circuit.module("cell").input("i").output("o");
        circuit.top().input("a").output("b").add("x", "cell");
        return NETLIST(circuit);
    }

    H2V_FAN_END end(const std::string& path) const {
        const H2V_INSTANCES instances = m_netlist.instances(path);
        return {m_netlist.port(path), instances.empty() ? nullptr : own(instances.back())};
    }

    H2V_FAN fan_of(const std::vector<std::string>& paths) const {
        H2V_FAN fan;
        for (const std::string& path : paths) fan.add(end(path));
        return fan;
    }

    const NETLIST m_netlist = netlist();
};

// The list is kept in place while it holds one end, and on the heap once it holds more: each row crosses that line.
TEST_F(Fan, PutsThePortsFirstAndKeepsTheOrderOfEachKindInEveryFormOfTheList) {
    struct CASE {
        std::vector<std::string> added;
        TEXTS expected;
        size_t n_ports;
    };
    const std::vector<CASE> cases = {
        {{}, {}, 0},
        {{"/x:i"}, {"/x:i"}, 0},
        {{":a"}, {":a"}, 1},
        {{"/x:i", ":a"}, {":a", "/x:i"}, 1},
        {{":b", ":a"}, {":b", ":a"}, 2},
        {{"/x:o", ":b", "/x:i", ":a"}, {":b", ":a", "/x:o", "/x:i"}, 2},
    };
    for (const CASE& row : cases) {
        const std::string name = ::testing::PrintToString(row.added);
        const H2V_FAN fan = fan_of(row.added);
        EXPECT_THAT(texts_of(fan), ElementsAreArray(row.expected)) << name;
        EXPECT_EQ(fan.ports().size(), row.n_ports) << name;
        EXPECT_EQ(fan.portrefs().size(), row.expected.size() - row.n_ports) << name;

        // Over a list of every other form.
        for (const std::vector<std::string>& before : {std::vector<std::string>{}, {":b"}, {"/x:o", ":a", ":b"}}) {
            H2V_FAN assigned = fan_of(before);
            assigned.assign(fan_of(row.added).ends());
            EXPECT_THAT(texts_of(assigned), ElementsAreArray(row.expected)) << name;
            H2V_FAN copied = fan_of(before);
            copied = fan;
            EXPECT_THAT(texts_of(copied), ElementsAreArray(row.expected)) << name;
        }
        H2V_FAN copy(fan);
        const H2V_FAN moved(std::move(copy));
        EXPECT_THAT(texts_of(moved), ElementsAreArray(row.expected)) << name;
    }
}

}  // namespace
