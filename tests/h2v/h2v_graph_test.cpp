/*
 * Checks the graph's own data structure: how modules, ports, nets, instances and pins are added,
 * joined, looked up and refused. GraphElements builds graphs by hand, where a module comes before
 * the instances that use it and room is reserved before elements are added. Pins are made by an
 * instance through connect() or bind(), or by a net through bind_instance(), and the tests compare
 * what both sides know of them afterwards. The IdentifierCheck tests look at the consistency of
 * identifiers in a finished graph.
 */
#include "h2v/h2v_graph.h"

#include <algorithm>
#include <array>

#include <absl/strings/str_cat.h>

#include "support/expectations.h"
#include "support/graph_file.h"

namespace TESTING {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// A graph built by hand, with room for a few elements of each kind.
class GraphElements : public ::testing::Test {
protected:
    static constexpr size_t ROOM = 4;

    // Without this, asking a symbol for its name through get_name_fast() is an internal error.
    GraphElements() { m_graph.get_symbol_table()->init_name_fast(); }

    NS_SYMBOL::SYM symbol(const std::string& name) { return m_graph.get_symbol_table()->add(name); }

    // Ports get exactly as much room as there are names. A module made with one port therefore
    // refuses a second, unless the test reserves more itself.
    H2V_MODULE* add_module(const std::string& name, const std::vector<std::string>& ports = {}) {
        H2V_MODULE* module = m_graph.add_module(std::make_unique<H2V_MODULE>(symbol(name), 0, H2V_ID()));
        module->reserve_ports(ports.size());
        module->reserve_nets(ROOM);
        module->reserve_instances(ROOM);
        for (const std::string& port : ports) module->add_port(H2V_PORT(H2V_ID(), symbol(port), 0));
        return module;
    }

    // The instance is made with room for ROOM pins; the tests keep pointers to its pins while more
    // are added.
    H2V_INSTANCE* add_instance(H2V_MODULE* parent, const std::string& name, H2V_MODULE* master) {
        return parent->add_instance(H2V_INSTANCE(symbol(name), master, H2V_ID(), {}, ROOM));
    }

    // All nets made here have the same name, so tests tell them apart by pointer or index.
    H2V_NET* add_net(H2V_MODULE* parent) { return parent->add_net(H2V_NET(H2V_ID(), symbol("net"))); }

    H2V_GRAPH m_graph;
};

TEST_F(GraphElements, AnEmptyGraphIsCalledRootAndHasNoModule) {
    EXPECT_EQ(m_graph.get_name().str(), "root");
    EXPECT_NE(H2V_GRAPH().get_symbol_table(), m_graph.get_symbol_table());
    // Both symbols come from the same table, which is what makes them comparable.
    EXPECT_EQ(H2V_GRAPH(m_graph.get_symbol_table(), "chip").get_name(), symbol("chip"));
    // A null module is handed back and not stored, so the graph still has no top module on the
    // next line.
    EXPECT_EQ(m_graph.add_module(nullptr), nullptr);
    EXPECT_THROW(m_graph.get_top_module(), std::out_of_range);
    EXPECT_THROW(m_graph.get_module(-1), std::out_of_range);
}

TEST_F(GraphElements, ALookupFindsTheLastOfANameEvenAfterItIsRenamed) {
    H2V_MODULE* first = add_module("m");
    H2V_MODULE* second = add_module("m", {"p", "p"});
    add_instance(second, "i", first);
    H2V_INSTANCE* instance = add_instance(second, "i", first);
    const NS_SYMBOL::SYM other = symbol("other");
    // Renaming changes only the element. Lookups go on using the name it was added under, so "m"
    // still finds this module and "other" finds nothing.
    second->set_name(other);
    second->get_port(1)->set_name(other);
    instance->set_name(other);

    EXPECT_EQ(m_graph.get_top_module(), first);
    EXPECT_EQ(m_graph.lookup_module(symbol("m")), second);
    EXPECT_EQ(second->lookup_port(symbol("p")), second->get_port(1));
    EXPECT_EQ(second->lookup_instance(symbol("i")), instance);
    EXPECT_EQ(instance->get_name(), other);

    EXPECT_EQ(m_graph.lookup_module(other), nullptr);
    // An index lookup has no null to return and answers with the highest 32-bit value instead.
    EXPECT_EQ(m_graph.lookup_module_index(other), 0xFFFFFFFF);
    EXPECT_EQ(second->lookup_port(other), nullptr);
    EXPECT_EQ(second->lookup_instance(other), nullptr);
    EXPECT_EQ(second->lookup_instance_index(other), 0xFFFFFFFF);
}

TEST_F(GraphElements, AModuleKnowsItsInstancesElsewhere) {
    H2V_MODULE* a = add_module("a");
    H2V_MODULE* leaf = add_module("leaf", {"p"});
    H2V_MODULE* b = add_module("b");
    H2V_INSTANCE* in_b = add_instance(b, "i", leaf);
    H2V_INSTANCE* in_a = add_instance(a, "i", leaf);

    ASSERT_EQ(leaf->get_num_references(), 2U);
    // References are kept in the order in which the instances were added, not in the order of the
    // modules they stand in.
    EXPECT_EQ(leaf->get_reference(0), in_b);
    EXPECT_EQ(leaf->get_reference(1), in_a);
    // Top-level modules are those without an instance, here in the order of the graph; "leaf" has
    // two and is left out.
    EXPECT_THAT(m_graph.get_top_level_modules(), ElementsAre(a, b));

    EXPECT_FALSE(a->is_empty());
    // An instance is as empty as its master. The port of "leaf" does not count, but the net added
    // next does.
    EXPECT_TRUE(in_a->is_empty());
    add_net(leaf);
    EXPECT_FALSE(in_a->is_empty());
}

TEST_F(GraphElements, AnInstanceFindsTheLastPinOfEachPortInWhateverOrderTheyCame) {
    H2V_MODULE* top = add_module("top");
    H2V_MODULE* cell = add_module("cell", {"p0", "p1", "p2"});
    constexpr int NONE = -1;
    // Each row gives the ports in the order they are connected, then the pin expected for each
    // port. In {0, 2, 1} port 2 is pin 1 and port 1 is pin 2; in {1, 1} both pins are on port 1
    // and the later one is found.
    const std::pair<std::vector<int>, std::array<int, 3>> cases[] = {
        {{}, {NONE, NONE, NONE}}, {{0, 1}, {0, 1, NONE}}, {{0, 2, 1}, {0, 2, 1}}, {{1, 1}, {NONE, 1, NONE}}};
    for (const auto& [connected, pin_of_port] : cases) {
        H2V_INSTANCE* instance = add_instance(top, "i", cell);
        for (const int port : connected) instance->connect(port, H2V_NO_INDEX, H2V_ID());
        EXPECT_EQ(instance->get_num_portrefs(), connected.size());
        for (int port = 0; port < 3; ++port) {
            const H2V_PORT_REF* pin = instance->lookup_portref(cell->get_port(port));
            EXPECT_EQ(pin != nullptr ? static_cast<int>(instance->get_portref_index(pin)) : NONE, pin_of_port[port]);
        }
    }
}

// With room for four pins, an instance maps no port beyond 256, and keeps such a port apart.
TEST_F(GraphElements, AnInstanceOfAWideModuleFindsEachPinWhereverItsPortLies) {
    H2V_MODULE* top = add_module("top");
    std::vector<std::string> names;
    for (int port = 0; port < 300; ++port) names.push_back(absl::StrCat("p", port));
    H2V_MODULE* wide = add_module("wide", names);
    // The rows mix ports on both sides of 256. In the second, port 256 is connected twice, as pin
    // 0 and pin 2, so the rule that the last pin counts is also tried beyond the map.
    const std::vector<int> cases[] = {{0, 299, 1, 255}, {256, 2, 256, 255}, {0, 1, 2, 299}, {5}};
    for (const std::vector<int>& connected : cases) {
        SCOPED_TRACE(testing::PrintToString(connected));
        H2V_INSTANCE* instance = add_instance(top, "i", wide);
        for (const int port : connected) instance->connect(port, H2V_NO_INDEX, H2V_ID());
        for (int port = 0; port < 300; ++port) {
            // Searching from the back gives the last pin of the port. For port 256 in the second
            // row, `last` is one step from the back, so rend - last is 3 and the pin is 2.
            const auto last = std::find(connected.rbegin(), connected.rend(), port);
            const H2V_PORT_REF* expected = last != connected.rend()
                                               ? instance->get_portref(static_cast<int>(connected.rend() - last - 1))
                                               : nullptr;
            EXPECT_EQ(instance->lookup_portref(wide->get_port(port)), expected) << "port " << port;
        }
    }
}

// A port that the master gains after its instance mapped its pins lies beyond the map.
TEST_F(GraphElements, AnInstanceFindsAPinOfAPortThatCameAfterItsPortMap) {
    H2V_MODULE* top = add_module("top");
    H2V_MODULE* cell = add_module("cell");
    // add_module() reserved no room because it got no names. All three ports are provided for
    // here, so that adding the last does not move the others.
    cell->reserve_ports(3);
    cell->add_port(H2V_PORT(H2V_ID(), symbol("a"), 0));
    cell->add_port(H2V_PORT(H2V_ID(), symbol("b"), 0));
    H2V_INSTANCE* instance = add_instance(top, "i", cell);
    // The first pin makes the map while the master has two ports; "c" becomes port 2 only
    // afterwards.
    instance->connect(1, H2V_NO_INDEX, H2V_ID());
    cell->add_port(H2V_PORT(H2V_ID(), symbol("c"), 0));
    instance->connect(2, H2V_NO_INDEX, H2V_ID());

    EXPECT_EQ(instance->lookup_portref(cell->get_port(0)), nullptr);
    EXPECT_EQ(instance->lookup_portref(cell->get_port(1)), instance->get_portref(0));
    EXPECT_EQ(instance->lookup_portref(cell->get_port(2)), instance->get_portref(1));
}

TEST_F(GraphElements, ElementsCanBeJoinedByPointer) {
    H2V_MODULE* top = add_module("top", {"p"});
    H2V_MODULE* cell = add_module("cell", {"a", "b"});
    H2V_INSTANCE* instance = add_instance(top, "i", cell);
    H2V_NET* first = add_net(top);
    H2V_NET* second = add_net(top);

    first->add_port(top->get_port(0));
    // A port can be named by pointer or by index. It knows just one net, so the later call decides
    // what get_net() returns.
    second->add_port(0);
    EXPECT_EQ(top->get_port(0)->get_net(), second);
    EXPECT_EQ(top->get_net_index(second), 1U);

    // A null net, port or instance makes these calls do nothing, so no pin appears.
    instance->bind(cell->get_port(0), nullptr, H2V_ID());
    first->bind_instance(instance, nullptr);
    first->bind_instance(nullptr, cell->get_port(0));
    EXPECT_EQ(instance->get_num_portrefs(), 0U);

    // Makes the pin and enters it on both sides, in the instance and in the net. It was given no
    // identifier, which reads as 0xFFFFFFFF.
    first->bind_instance(instance, cell->get_port(1));
    H2V_PORT_REF* pin = instance->lookup_portref(cell->get_port(1));
    ASSERT_THAT(first->get_portrefs(), ElementsAre(pin));
    EXPECT_EQ(pin->get_net(), first);
    EXPECT_EQ(pin->get_id().get_value(), 0xFFFFFFFF);

    // Adding a pin to the instance alone does not tell the net, even though the pin names it. The
    // net learns of it from the call below.
    instance->add_portref(H2V_PORT_REF(H2V_ID(), cell->get_port(0), second, instance));
    EXPECT_THAT(second->get_portrefs(), IsEmpty());
    // The arguments are the instance's index and the pin's index in it: the pin on "b" came first,
    // so the one on "a" is pin 1.
    second->add_portref(0, 1);
    EXPECT_THAT(second->get_portrefs(), ElementsAre(instance->lookup_portref(cell->get_port(0))));
}

// A net keeps one or two pins in place and more on the heap; whichever way, they keep their order, in copies too.
TEST_F(GraphElements, ANetKeepsItsPinsInOrderFromOneToManyAndInACopy) {
    H2V_MODULE* cell = add_module("cell", {"a", "b", "c", "d"});
    H2V_MODULE* top = add_module("top");
    H2V_INSTANCE* instance = add_instance(top, "i", cell);
    H2V_NET* net = add_net(top);
    std::vector<H2V_PORT_REF*> pins;
    for (uint32_t port = 0; port < ROOM; ++port) {
        net->bind_instance(instance, cell->get_port(static_cast<int>(port)));
        // The collected pointers stay good through the loop because the instance was made with
        // room for all ROOM pins.
        pins.push_back(instance->get_portref(static_cast<int>(port)));
        EXPECT_THAT(net->get_portrefs(), ::testing::ElementsAreArray(pins)) << pins.size() << " pins";
        EXPECT_EQ(net->get_num_portrefs(), pins.size());
        EXPECT_EQ(net->get_portref(static_cast<int>(port)), pins.back());
    }
    for (const size_t n_pins : {size_t{1}, size_t{2}, ROOM}) {
        H2V_NET copy(H2V_ID(), symbol("copy"));
        for (size_t pin = 0; pin < n_pins; ++pin) copy.add_portref(pins[pin]);
        // The copy has to be taken before the next line moves the pins out of `copy`.
        const H2V_NET copied = copy;
        H2V_NET moved = std::move(copy);
        EXPECT_THAT(copied.get_portrefs(), ::testing::ElementsAreArray(pins.data(), n_pins));
        EXPECT_THAT(moved.get_portrefs(), ::testing::ElementsAreArray(pins.data(), n_pins));
        // Assigns over a net that already holds pins; the result must hold them once, not twice.
        moved = copied;
        EXPECT_THAT(moved.get_portrefs(), ::testing::ElementsAreArray(pins.data(), n_pins));
    }
}

TEST_F(GraphElements, EachNetKeepsItsOwnPortsInOrderWhenNetsTakeTurns) {
    H2V_MODULE* top = add_module("top", {"a", "b", "c", "d", "e"});
    H2V_NET* first = add_net(top);
    H2V_NET* second = add_net(top);
    H2V_NET* third = add_net(top);
    // Adds ports to two nets in turn, so the ports of one net do not lie next to each other. The
    // third net gets none and must not pick up those of the others.
    for (const auto& [net, port] : {std::pair(first, 0), {second, 1}, {first, 2}, {second, 3}, {first, 4}}) {
        net->add_port(port);
    }

    const auto port = [&](int index) { return top->get_port(index); };
    EXPECT_THAT(first->get_ports(), ElementsAre(port(0), port(2), port(4)));
    EXPECT_THAT(second->get_ports(), ElementsAre(port(1), port(3)));
    EXPECT_THAT(third->get_ports(), IsEmpty());
    EXPECT_EQ(first->get_num_ports(), 3U);
    EXPECT_EQ(second->get_port(1), port(3));
    EXPECT_EQ(port(4)->get_net(), first);
}

TEST_F(GraphElements, AnIndexOutOfRangeIsNamed) {
    H2V_MODULE* top = add_module("top", {"p", "q"});
    H2V_MODULE* cell = add_module("cell", {"a"});
    H2V_INSTANCE* instance = add_instance(top, "i", cell);
    H2V_NET* net = add_net(top);
    instance->connect(0, 0, H2V_ID());

    EXPECT_INTERNAL_ERROR(top->get_port(2), "Port index 2 is out of range (0 ~ 1) for module top");
    // For an empty list the upper bound is printed as -1, meaning that no index is valid.
    EXPECT_INTERNAL_ERROR(cell->get_net(0), "Net index 0 is out of range (0 ~ -1) for module cell");
    EXPECT_INTERNAL_ERROR(cell->get_reference(-1), "Reference index -1 is out of range (0 ~ 0) for module cell");
    EXPECT_INTERNAL_ERROR(net->get_port(0), "Index is out of range 0 ~ -1");
    EXPECT_INTERNAL_ERROR(net->get_portref(1), "Index is out of range 0 ~ 0");
    // The port belongs to "top", not to the instance's master. Its index 1 is too high for "cell",
    // which has one port.
    EXPECT_INTERNAL_ERROR(instance->lookup_portref(top->get_port(1)),
                          "port q index 1 is out of range of 0 ~ 0 on instance i of module cell");
    // These two report through a standard exception instead of an internal error, so callers have
    // to expect both kinds.
    EXPECT_THROW(instance->get_portref(1), std::out_of_range);
    EXPECT_THROW(cell->get_net_index(net), std::out_of_range);

    // The bound is unsigned, also below a master without ports.
    EXPECT_INTERNAL_ERROR(instance->connect(1, 0, H2V_ID()),
                          "referencing index 1 out of range 0 ~ 0 on instance i of module cell in module top");
    // With no ports, the bound 0 - 1 wraps around to 18446744073709551615, yet index 0 is still
    // refused.
    H2V_INSTANCE* empty = add_instance(top, "e", add_module("none", {}));
    EXPECT_INTERNAL_ERROR(empty->connect(0, 0, H2V_ID()),
                          "referencing index 0 out of range 0 ~ 18446744073709551615 on instance e of module none in "
                          "module top");
}

TEST_F(GraphElements, MisuseIsAnInternalError) {
    H2V_MODULE* top = add_module("top", {"p"});
    // As an instance of its own module, it leaves the graph without a top-level module, which the
    // first check relies on.
    H2V_INSTANCE* itself = add_instance(top, "i", top);
    H2V_NET* net = add_net(top);
    itself->connect(0, 0, H2V_ID());

    EXPECT_INTERNAL_ERROR(m_graph.get_top_level_modules(), "!m_top_level_modules->empty()");
    // Only elements without a parent may be added. The copy still carries the parent of the
    // original and is refused for it.
    EXPECT_INTERNAL_ERROR(top->add_port(*top->get_port(0)), "!p.get_parent()");
    EXPECT_INTERNAL_ERROR(top->add_net(*net), "!n.get_parent()");
    // The refusal comes before anything is moved, so `itself` keeps its pin and can be used
    // further down.
    EXPECT_INTERNAL_ERROR(top->add_instance(std::move(*itself)), "!inst.get_parent()");
    EXPECT_INTERNAL_ERROR(top->add_net(H2V_NET(H2V_ID(), symbol("<UNKNOWN>"))), "n.get_name().is_known()");
    // The module was made with one port and has no room for a second.
    EXPECT_INTERNAL_ERROR(top->add_port(H2V_PORT(H2V_ID(), symbol("q"), 0)), "added than reserved");
    EXPECT_INTERNAL_ERROR(itself->bind(add_module("other", {"a"})->get_port(0), net, H2V_ID()),
                          "p->get_parent() == m_module");
    // A pin knows its net by its place among those of the pin's module.
    EXPECT_INTERNAL_ERROR(itself->bind(top->get_port(0), add_net(add_module("outside")), H2V_ID()),
                          "own(net)->get_parent() == module");
    H2V_NET loose_net(H2V_ID(), symbol("loose"));
    // Neither the instance nor its net was added to a module, so there is no module in which the
    // net could have a place.
    H2V_INSTANCE loose(symbol("loose"), top, H2V_ID(), {}, ROOM);
    EXPECT_INTERNAL_ERROR(loose.bind(top->get_port(0), &loose_net, H2V_ID()), "module != NULL");
    EXPECT_INTERNAL_ERROR(itself->get_portref(0)->get_name(), "Portref does not have a name!");
    EXPECT_INTERNAL_ERROR(itself->get_portref(0)->get_fileline(), "Portref does fileline!");
}

TEST_F(GraphElements, ALocationPacksAFileAndALine) {
    m_graph.set_filenames({symbol("a.v"), symbol("b.v")});
    const H2V_FILELINE stored(1 << 20 | 5);
    EXPECT_EQ(stored.get_file(&m_graph), symbol("b.v"));
    EXPECT_EQ(stored.get_line(), 5U);

    H2V_FILELINE last;
    // The highest value of each part: 12 bits for the file and 20 for the line, which together
    // fill all 32 bits. Setting it needs no such file to exist; only get_file() fails, as the
    // graph has two names.
    last.set(4095, 1048575);
    EXPECT_EQ(last.get_value(), 0xFFFFFFFF);
    EXPECT_THROW(last.get_file(&m_graph), std::out_of_range);
    // One more than fits in either part is refused instead of spilling into the other.
    EXPECT_INTERNAL_ERROR(last.set(4096, 1), "File number cannot be greater than 0x00000FFF");
    EXPECT_INTERNAL_ERROR(last.set(0, 1048576), "Line number cannot be greater than 0x000FFFFF");
}

TEST(IdentifierCheck, PassesAGraphThatWasRead) {
    EXPECT_EQ(output_of([] { EXPECT_TRUE(graph_of(sample_graph())->check_ids()); }), "");
}

TEST(IdentifierCheck, RemarksOnAWrongKindAndStopsAtARepeat) {
    // The top byte of an identifier is its kind: 1 module, 2 port, 3 net, 4 instance. The rest is
    // an index, which for a module must match its place: 0x100000C has index 12 at place 0 and
    // fails. A wrong kind is only remarked on, and the kind of a pin not even that, while a
    // repeated identifier ends the check.
    const struct {
        uint32_t module, port, instance, pin, net;
        bool passes;
        const char* output;
    } cases[] = {
        {0x1000000, 0x2000000, 0x4000000, 0x6000000, 0x3000000, true, ""},
        {0x100000C, 0, 0, 0, 0, false, "module id index is 12, module index is 0\n"},
        {0x2000000, 0x300000A, 0x500000B, 0x5000000, 0x400000C, true,
         "module m's id(2000000) has wrong type\nport p's id(300000a) has wrong type\n"
         "instance i's id(500000b) has wrong type\nnet n's id(400000c) has wrong type\n"},
        {0x1000000, 0x1000000, 0, 0, 0, false,
         "port p's id(1000000) has wrong type\nduplicated IDs found for port p(1000000)\n"},
        {0x1000000, 0x2000000, 0x4000000, 0x4000000, 0, false, "duplicated id found for portref\n"},
        {0x1000000, 0x2000000, 0x4000000, 0x300000F, 0x300000F, false, "duplicated IDs found for net n(300000f)\n"},
    };
    for (const auto& c : cases) {
        H2V_GRAPH graph;
        UTIL::SYMBOL_TABLE* table = graph.get_symbol_table();
        table->init_name_fast();
        H2V_MODULE* module = graph.add_module(std::make_unique<H2V_MODULE>(table->add("m"), 0, H2V_ID(c.module)));
        module->add_port(H2V_PORT(H2V_ID(c.port), table->add("p"), 0));
        module->add_net(H2V_NET(H2V_ID(c.net), table->add("n")));
        // The module is its own master, so one module is enough to hold every kind of element.
        // Port 0 and net 0 have to exist before the pin can refer to them.
        module->add_instance(H2V_INSTANCE(table->add("i"), module, H2V_ID(c.instance)))->connect(0, 0, H2V_ID(c.pin));

        EXPECT_EQ(output_of([&] { EXPECT_EQ(graph.check_ids(), c.passes); }), c.output);
    }
}

}  // namespace
}  // namespace TESTING
