/*
 * Checks H2V_ANNSS, which ties a set of annotation records to a graph so that they can be looked
 * up by module, instance, port or net. The fixture holds an annotated source and a bare target
 * graph. Records go from one to the other through a PB::NAMED_ANNSS, where write_named stores them
 * under module names and read_named finds the modules again in the target.
 */
#include "h2v/h2v_annss.h"

#include <sstream>
#include <stdexcept>

#include "support/expectations.h"
#include "support/netlist.h"
#include "util/util_symbol.h"

namespace {

using namespace TESTING;

/// Two adders in a top module, and the same modules in another order without annotations.
class GraphAnnotations : public ::testing::Test {
protected:
    // Instance b is the second one and the only one with an offset, so its records have index 1
    // and a position of (1, 2, 3).
    static NETLIST annotated() {
        CIRCUIT circuit;
        circuit.top().input("clock").add("a", "adder").add("b", "adder", {{"sum", "n"}}, offset(1, 2, 3));
        circuit.module("adder").block("ADDER", 2).output("sum", routing_element(PB::MUX_DESCRIPTION::BLOCK_PORT, 4));
        return NETLIST(circuit);
    }

    // The name carry belongs to a port only, which gives the target a known symbol that is not a
    // module.
    static NETLIST bare() {
        CIRCUIT circuit("chip");
        circuit.module("adder").input("carry");
        circuit.module("top");
        return NETLIST(circuit);
    }

    const NETLIST source = annotated();
    const NETLIST target = bare();
    PB::NAMED_ANNSS named;
};

TEST_F(GraphAnnotations, FindsTheRecordOfEachElement) {
    EXPECT_EQ(UTIL::SYM(source.zord().get(source.module("adder")).logical_name()), source.symbol("ADDER"));
    EXPECT_EQ(source.zord().get(source.instance("/b")).wpo_z(), 3);
    EXPECT_EQ(source.zord().get(source.port("/b:sum")).re_index(), 4);

    source.zord().get(source.pin("/b:sum")->get_net()).set_wire_length(6);
    // Reads the value back by plain index from the underlying set, which shows that the lookup
    // returned the stored record and not a copy.
    EXPECT_EQ(source.annotations()->get_annss()->get_zord().get_net(1).wire_length(), 6);

    EXPECT_INTERNAL_ERROR(source.annotations()->get_vek(), "has_type(type)");
    // Records of a type exist only once the type has been added; before that, asking for them is
    // an internal error.
    source.annotations()->add_type(PB::ANNS::VEK);
    source.annotations()->get_vek().get(source.instance("/b")).set_w(8);
    EXPECT_EQ(source.annotations()->get_annss()->get_vek().get_instance(1).w(), 8);
}

TEST_F(GraphAnnotations, HasNoRecordBeyondTheBoundsOfItsFile) {
    H2V_ANNSS set(source.graph());
    // The file comes from a circuit with just a top module, so its records end before the adder of
    // the graph.
    std::istringstream in(CIRCUIT().annotations());
    ASSERT_TRUE(set.get_annss()->read(in, UTIL::ISERIALIZABLE::PB_BIN));
    EXPECT_NO_THROW(set.get_zord().get(source.module("top")));
    EXPECT_THROW(set.get_zord().get(source.module("adder")), std::out_of_range);
}

TEST_F(GraphAnnotations, CarriesModuleRecordsToAnotherGraphByName) {
    ASSERT_TRUE(source.annotations()->write_named(named));
    const PB::NAMED_INSTANCE& b = named.annotations(0).modules(0).instances(1);
    EXPECT_EQ(b.name() + " of " + b.module(), "b of adder");
    EXPECT_EQ(b.GetExtension(PB::ZORD_NINSTANCE::instance).wpo_y(), 2);

    // The reference is taken before the read and used after it, so read_named must fill the
    // existing record in place.
    PB::ZORD_MODULE& adder = target.zord().get(target.module("adder"));
    adder.set_is_routing(true);
    ASSERT_TRUE(target.annotations()->read_named(named));
    EXPECT_TRUE(target.annotations()->get_error().m_ok);
    EXPECT_EQ(adder.wpo_width(), 2);
    // The incoming record replaces the old one: is_routing, set only in the target, does not
    // survive.
    EXPECT_FALSE(adder.has_is_routing());
    // Symbols are numbers tied to a table, so the name has to be entered anew in the target's
    // table.
    EXPECT_EQ(UTIL::SYM(adder.logical_name()), target.symbol("ADDER"));
    std::ostringstream out;
    EXPECT_TRUE(target.annotations()->get_annss()->write(out, UTIL::ISERIALIZABLE::PB_BIN));
}

TEST_F(GraphAnnotations, StopsAtAModuleThatTheGraphLacks) {
    const auto reads = [&](PB::ANNS_TYPE type, const std::string& name, bool with_record) {
        named.Clear();
        named.add_annotations()->set_type(type);
        PB::NAMED_MODULE& module = *named.mutable_annotations(0)->add_modules();
        module.set_name(name);
        if (with_record) module.MutableExtension(PB::ZORD_NMODULE::module);
        return target.annotations()->read_named(named);
    };
    // The target has no annotations of type VEK, so that group is passed over and its unknown
    // module does no harm.
    EXPECT_TRUE(reads(PB::ANNS::VEK, "missing", true));
    // A known symbol that is not a module passes as long as it brings no record, but a name
    // missing from the symbol table fails even without one.
    EXPECT_TRUE(reads(PB::ANNS::ZORD, "carry", false));
    EXPECT_FALSE(reads(PB::ANNS::ZORD, "missing", false));
    EXPECT_FALSE(reads(PB::ANNS::ZORD, "carry", true));
    EXPECT_FALSE(target.annotations()->get_error().m_ok);
    EXPECT_EQ(target.annotations()->get_error().m_message, "Unknown module: carry");
}

TEST_F(GraphAnnotations, EndsAtANameWhoseTableIsGone) {
    PB::NAMED_MODULE& top = *named.add_annotations()->add_modules();
    named.mutable_annotations(0)->set_type(PB::ANNS::ZORD);
    top.set_name("top");
    // The last possible table number, where no table exists. A named set still holds its logical
    // names as symbols, so the table they came from must be there when it is read.
    const UTIL::SYM gone(UTIL::SYMBOL_TABLES::MAX_TABLES - 1, 1);
    top.MutableExtension(PB::ZORD_NMODULE::module)->mutable_logical_name()->set_value(gone.get_value());
    EXPECT_INTERNAL_ERROR(target.annotations()->read_named(named), "table != NULL");
}

}  // namespace
