/*
 * Checks the path of a graph between a file and memory, forwards and back. A stream stage turns
 * bytes into a GRAPH message, a record stage replays the message as events, and a builder turns
 * the events into modules, ports, nets, instances and pins; writing goes the other way. Most
 * reading tests edit or reorder one sample graph and compare dump() of the result with
 * SAMPLE_DUMP. Bad input shows up in three ways: a false return for a file that cannot be
 * replayed, an internal error for an index or count that does not fit, and std::out_of_range for
 * some symbols and modules that do not exist.
 */
#include "h2v/h2v_readwrite.h"

#include <sstream>

#include <absl/strings/str_cat.h>

#include "h2v/h2v_graph_compare.h"
#include "h2v/h2v_graph_read.h"
#include "h2v/h2v_pb_read.h"
#include "h2v/h2v_pb_write.h"
#include "h2v/h2v_ranges.h"
#include "h2v/h2v_stream_rw.h"
#include "support/expectations.h"
#include "support/graph_file.h"
#include "support/netlist.h"
#include "util/util_symbol.h"

namespace TESTING {
namespace {

using ::PB::H2V::GRAPH;
using namespace std::string_literals;

// The numbers are hexadecimal. In an identifier the kind stands above the low 24 bits, which hold
// the index: 2000003 is port 3, and 3000001 is net 1.
std::string label(const H2V_IGRAPH_NODE& element) {
    return absl::StrFormat("%s#%x@%x", element.get_name().str_fast(), element.get_id().get_value(),
                           H2V_FILELINE::of(element.get_fileline()).get_value());
}

// Drivers follow "<" and loads follow ">". An element without a net gets no " on" part, as the
// first pin of the instance spare shows.
std::string links(const H2V_INET* net, const H2V_FANS& fans) {
    std::string text = net != nullptr ? " on " + net->get_name().str() : "";
    for (const std::string& driver : texts_of(fans.fan(FAN_IN))) text += " <" + driver;
    for (const std::string& load : texts_of(fans.fan(FAN_OUT))) text += " >" + load;
    return text;
}

/// One line for each element: name#identifier@location, and what it is joined to.
TEXTS dump(const H2V_GRAPH& graph) {
    TEXTS lines;
    for (H2V_IMODULE* module : modules(&graph)) {
        lines.push_back(absl::StrCat("module ", label(*module), " type ", module->get_primitive_type(),
                                     own(module)->is_unused_nonprimitive() ? " unused" : ""));
        for (H2V_IPORT* port : ports(module)) {
            lines.push_back(absl::StrCat("port ", label(*port), " dir ", port->get_direction(),
                                         links(port->get_net(), *own(port))));
        }
        for (H2V_INET* net : nets(module)) {
            lines.push_back("net " + label(*net));
            // The module's own ports come first, without an instance, as in ":a"; pins follow with
            // theirs, as in "/first:in".
            for (H2V_IPORT* port : ports(net)) lines.back() += " " + text_of({}, port);
            for (H2V_IPORT_REF* pin : portrefs(net))
                lines.back() += " " + text_of({pin->get_instance()}, pin->get_port());
        }
        for (H2V_IINSTANCE* instance : instances(module)) {
            lines.push_back("instance " + label(*instance) + " of " + instance->get_module()->get_name().str());
            for (H2V_IPORT_REF* pin : portrefs(instance)) {
                lines.push_back(absl::StrFormat("pin %s#%x%s", pin->get_port()->get_name().str(),
                                                pin->get_id().get_value(), links(pin->get_net(), *own(pin))));
            }
        }
    }
    for (const NS_SYMBOL::SYM file : graph.get_filenames()) lines.push_back("file " + file.str());
    return lines;
}

// Indexes run through the whole graph and do not restart in a module: top has ports 0 to 2, so
// those of inv are 3 and 4. Pins keep the order in which their instance lists them, which is why
// out comes before in on second.
const TEXTS SAMPLE_DUMP = {
    "module top#1000000@a type 0 unused",
    "port y#2000000@b dir 1 on n_y </second:out",
    "port z#2000001@0 dir 2 on n_a <:a",
    "port a#2000002@0 dir 0 on n_a >:z >/first:in",
    "net n_a#3000000@100012 :a :z /first:in",
    "net n_mid#3000001@0 /first:out /second:in",
    "net n_y#3000002@0 :y /second:out",
    "instance spare#4000000@0 of inv",
    "pin in#5000000",
    "instance first#4000001@100013 of inv",
    "pin in#5000001 on n_a <:a",
    "pin out#5000002 on n_mid >/second:in",
    "instance second#4000002@0 of inv",
    "pin out#5000003 on n_y >:y",
    "pin in#5000004 on n_mid </first:out",
    "module inv#1000001@100011 type 5",
    "port in#2000003@100000 dir 0",
    "port out#2000004@0 dir 1",
    "file top.v",
    "file cells.v",
};

std::string written(const H2V_GRAPH& graph, int format = BINARY) {
    std::ostringstream out;
    EXPECT_TRUE(h2v_get_graph_readwrite()->write(&graph, out, format));
    return out.str();
}

/// The sample with its objects in another order: symbols 0, definitions 1, bodies 2, file names 3, terminator 4.
GRAPH rearranged(const std::vector<int>& order) {
    // An index may be repeated or left out, which gives files with doubled, absent or misplaced
    // records. {0, 4}, for example, would be symbols and a terminator alone.
    const GRAPH sample = sample_graph();
    GRAPH graph;
    for (const int object : order) *graph.add_graph_objs() = sample.graph_objs(object);
    return graph;
}

/// Shares one table between its cases, which are more than there can be tables.
void expect_refused(UTIL::SYMBOL_TABLE* table, const std::string& file, int format = BINARY) {
    // The graph is new each time but the table is not, so a refused read must leave both as they
    // were. One leftover name would raise the count above 2 here and in every later case.
    H2V_GRAPH graph(table);
    EXPECT_FALSE(read_into(graph, file, format));
    EXPECT_EQ(graph.get_num_modules(), 0U);
    EXPECT_TRUE(graph.get_filenames().empty());
    EXPECT_EQ(table->get_n_names(), 2U) << "more than <UNKNOWN> and root";
}

TEST(GraphReader, BuildsEveryElementFromEitherFormat) {
    // The third pair asks for format 7 and still reads text, so a format number that is not BINARY
    // need not be TEXT itself. The text after the end must be ignored in both formats.
    for (const auto& [stored, asked] : {std::pair(BINARY, BINARY), {TEXT, TEXT}, {TEXT, 7}}) {
        H2V_GRAPH graph;
        ASSERT_TRUE(read_into(graph, file_of(sample_graph(), stored) + "anything after the end", asked));
        EXPECT_EQ(dump(graph), SAMPLE_DUMP);
    }
}

TEST(GraphReader, TakesOtherSpellingsOfTheSameGraph) {
    // Only the low byte of a primitive type counts, and 261 is 256 + 5. A count of 0 is not held
    // against the records that follow it, and a terminator is known by its type, with or without
    // its body. In the fourth spelling a second symbol table comes before the file names, so their
    // indexes 1 and 0 mean top.v and cells.v in the new table, while the modules keep the names
    // they got from the first.
    const GRAPH spellings[] = {
        sample_graph({{"primitive_type: 5", "primitive_type: 261"}}),
        sample_graph({{"T_MODULE_DEFS", "T_MODULE_DEFS count: 0"}, {"T_MODULE_BODIES", "T_MODULE_BODIES count: 0"}}),
        sample_graph({{"T_TERMINATOR terminator {}", "T_TERMINATOR count: 3"}}),
        sample_graph({{"type: T_FILENAME_TABLE", R"(type: T_SYMBOL_TABLE symbol_table { names: ["cells.v", "top.v"] } }
                                                    graph_objs { type: T_FILENAME_TABLE)"},
                      {"value: 14", "value: 1"},
                      {"value: 15", "value: 0"}}),
        rearranged({0, 3, 1, 0, 2, 4, 1}),
        // Each object replaces the one before it, whose fields do not carry over.
        rearranged({0, 3, 0, 3, 1, 2, 4}),
    };
    for (const GRAPH& spelling : spellings) EXPECT_EQ(dump(*graph_of(spelling)), SAMPLE_DUMP);
}

TEST(GraphReader, NumbersElementsInTheOrderOfTheBodies) {
    // The body of inv moves to the front and gets a net. That net takes number 0 and pushes n_a of
    // top to 1, while the modules keep their own indexes, which come from the definitions.
    const auto graph = graph_of(sample_graph({
        {"module_bodies { module_index: 1 }", ""},
        {"module_bodies { module_index: 0",
         "module_bodies { module_index: 1 nets { name { value: 6 } } } module_bodies { module_index: 0"},
    }));
    EXPECT_EQ(label(*graph->get_module(1)->get_net(0)), "in#3000000@0");
    EXPECT_EQ(label(*graph->get_module(0)->get_net(0)), "n_a#3000001@100012");
}

TEST(GraphReader, GivesARecordWithoutANameTheUnknownSymbolOfItsGraph) {
    // The file's symbol 0 is renamed too. A record without a name must therefore get symbol 0 of
    // the graph's table, and not whatever text the file keeps at that place.
    const auto graph = graph_of(sample_graph({{"name { value: 11 }", ""}, {"<UNKNOWN>", "not special"}}));
    EXPECT_EQ(graph->get_top_module()->get_instance(0)->get_name(), graph->get_symbol_table()->get_symbol(0));
}

TEST(GraphReader, RefusesAFileThatIsCutAnywhere) {
    UTIL::SYMBOL_TABLE* table = util_get_symbol_tables().add_table();
    for (const int format : {BINARY, TEXT}) {
        const std::string file = file_of(sample_graph(), format);
        // The sizes run from the empty file to one byte short of the whole, so even the last byte
        // of the terminator is needed.
        for (size_t size = 0; size < file.size(); ++size) expect_refused(table, file.substr(0, size), format);
    }
}

TEST(GraphReader, RefusesAFileThatCannotBeReplayed) {
    UTIL::SYMBOL_TABLE* table = util_get_symbol_tables().add_table();
    // These files parse as messages, but their records cannot be played in order. The reader has
    // to find that out before it touches the graph, because expect_refused() looks for leftovers.
    // The last count, 4294967295, has no definitions behind it and must be refused like the
    // others.
    const std::pair<const char*, GRAPH> cases[] = {
        {"definitions before symbols", rearranged({1, 0, 2, 3, 4})},
        {"file names before symbols", rearranged({3, 0, 1, 2, 4})},
        {"all bodies twice", rearranged({0, 1, 2, 2, 3, 4})},
        {"a body in place of another", sample_graph({{"{ module_index: 1 }", "{ module_index: 0 }"}})},
        {"a body too many", sample_graph({{"{ module_index: 1 }", "{ module_index: 1 } module_bodies {}"}})},
        {"an enormous count", graph_message("graph_objs {} graph_objs { type: T_MODULE_DEFS count: 0xFFFFFFFF }")},
    };
    for (const auto& [name, graph] : cases) {
        SCOPED_TRACE(name);
        expect_refused(table, file_of(graph));
    }

    SCOPED_TRACE("a late record that lacks a required field");
    // By the time this record is reached, the symbols and definitions before it have been parsed,
    // and still none of them may have entered the graph or its table.
    expect_refused(table, file_of(sample_graph({{"{ module_index: 1 }", "{}"}}), TEXT), TEXT);
}

TEST(GraphReader, EndsAtAnIndexOrACountThatDoesNotFit) {
    const struct {
        const char* from;
        const char* to;
        const char* error;
    } cases[] = {
        {"ports: [0]", "ports: [-1]", "Port index -1 is out of range (0 ~ 2) for module top"},
        {"net_index: 2", "net_index: 7", "Net index 7 is out of range (0 ~ 2) for module top"},
        {"net_index: 0xFFFFFFFF", "net_index: 0xFFFFFFFE", "Net index -2 is out of range"},
        {"port_index: 1 net_index: 2", "port_index: 2 net_index: 2",
         "referencing index 2 out of range 0 ~ 1 on instance second of module inv in module top"},
        {"dst_i_index: 1", "dst_i_index: 3", "Instance index 3 is out of range (0 ~ 2) for module top"},
        {"dst_i_index: 1 dst_p_index: 0", "dst_i_index: 1 dst_p_index: 2", "(0 ~ 1) for module inv"},
        {"dst_i_index: 1 dst_p_index: 0", "dst_i_index: 0 dst_p_index: 1", "dst_pr"},
        {"dst_i_index: 2 dst_p_index: 0", "dst_i_index: 0 dst_p_index: 1", "dst_pr"},
        {"src_i_index: 2", "src_i_index: 0", "src_pr"},
        {"src_i_index: 1", "src_i_index: 0", "src_pr"},
        {"value: 3 }", "value: 0 }", "p.get_name().is_known()"},
        {"module_bodies { module_index: 1 }", "", "((int)m_graph->get_num_modules()) == n_bodies"},
    };
    for (const auto& c : cases) EXPECT_INTERNAL_ERROR(graph_of(sample_graph({{c.from, c.to}})), c.error);

    // Reading does not clear the graph. The two definitions of the file join the two modules
    // already there, and the check of the total finds four.
    EXPECT_INTERNAL_ERROR(read_into(*graph_of(sample_graph()), file_of(sample_graph())),
                          "expected 2 modules but only got 4!");
}

TEST(GraphReader, ThrowsForASymbolOrAModuleThatIsNotThere) {
    // These values end in an exception from a lookup and not in an internal error. Symbol 15 is
    // the last of the sample, so 16 is the first that does not exist. Port index 0x80000000 is
    // negative as a signed number and ends here, while port index 2 in the test above gets a
    // message of its own.
    const EDITS edits = {
        {"value: 9", "value: 16"},
        {"value: 15", "value: 0xFFFFFFFF"},
        {"{ module_index: 1 }", "{ module_index: 2 }"},
        {"value: 11 } module_index: 1", "value: 11 } module_index: -1"},
        {"port_index: 1 net_index: 2", "port_index: 0x80000000 net_index: 2"},
    };
    for (const auto& edit : edits) EXPECT_THROW(graph_of(sample_graph({edit})), std::out_of_range) << edit.second;
}

TEST(GraphBuilder, EndsBeforeTheIndexOfAnIdentifierWraps) {
    // An identifier has 24 bits for its index, which gives 16777216 values. One more would carry
    // into the bits of the kind, and port 16777216 would look like net 0.
    constexpr int LIMIT = 1 << 24;
    H2V_GRAPH graph;
    const auto builder = h2v_create_graph_read();
    builder->set_graph(&graph);
    const NS_SYMBOL::SYM name = builder->get_symbol("name");

    EXPECT_INTERNAL_ERROR(builder->module_defs_begin(LIMIT + 1), "more than 16777216 modules");
    // The limit itself is accepted. The check works on announced counts, so no element beyond a
    // few has to be built to reach it.
    builder->module_defs_begin(LIMIT);
    builder->add_module_def(name, 0, nullptr, false);
    builder->module_ports_begin(1);
    builder->add_module_port(name, 0, nullptr);
    // The end of its ports also closes a module. Without it the next add_module_def() would stop
    // at the check that no module is open.
    builder->module_ports_end();
    builder->add_module_def(name, 0, nullptr, false);
    // One port exists already, so 16777216 more would make 16777217. There are no nets or
    // instances yet, and their calls need LIMIT + 1 to go over.
    EXPECT_INTERNAL_ERROR(builder->module_ports_begin(LIMIT), "more than 16777216 ports");
    EXPECT_INTERNAL_ERROR(builder->module_nets_begin(LIMIT + 1), "more than 16777216 nets");
    EXPECT_INTERNAL_ERROR(builder->module_instances_begin(LIMIT + 1), "more than 16777216 instances");
}

TEST(GraphBuilder, EndsAtAnEventOutOfOrder) {
    H2V_GRAPH graph;
    const auto builder = h2v_create_graph_read();
    builder->set_graph(&graph);
    const NS_SYMBOL::SYM name = builder->get_symbol("name");

    // The expected texts are the conditions that the builder checks: a port or a net needs an open
    // module, a definition needs the one before it closed, and the end of the ports needs as many
    // ports as were announced. The builder stays usable after each refused call, which the later
    // steps rely on.
    builder->module_defs_begin(1);
    EXPECT_INTERNAL_ERROR(builder->add_module_port(name, 0, nullptr), "m_module != NULL");
    EXPECT_INTERNAL_ERROR(builder->add_module_net(name, {}, nullptr), "m_module");
    builder->add_module_def(name, 0, nullptr, false);
    EXPECT_INTERNAL_ERROR(builder->add_module_def(name, 0, nullptr, false), "m_module == NULL");
    builder->module_ports_begin(1);
    EXPECT_INTERNAL_ERROR(builder->module_ports_end(), "((int) m_module->get_num_ports()) == m_num_ports");
}

TEST(GraphWriter, GivesBackTheFileThatWasReadWhateverElseItsTableHolds) {
    UTIL::SYMBOL_TABLE* table = util_get_symbol_tables().add_table();
    // These names take the first places in the table, so the graph's symbols have other numbers
    // there than in the file. Equal bytes below mean that the writer numbers the symbols anew and
    // leaves out "unused".
    for (const char* name : {"second", "unused", "a"}) table->add(name);
    const auto graph = graph_of(sample_graph(), table);

    for (const int format : {BINARY, TEXT}) {
        EXPECT_EQ(written(*graph, format), file_of(sample_graph(), format));
        H2V_GRAPH copy(table);
        ASSERT_TRUE(read_into(copy, written(*graph, format), format));
        EXPECT_TRUE(h2v_compare_graphs(graph.get(), &copy, std::cout));
    }
}

TEST(GraphWriter, KeepsTheNumbersOfElementsWhateverTheOrderOfTheBodiesThatWereRead) {
    // The body of inv comes first, and so do the numbers of what it holds.
    for (const std::string inv_body : {"nets { name { value: 6 } }", "instances { name { value: 6 } module_index: 1 }",
                                       "nets { name { value: 6 } } instances { name { value: 7 } module_index: 1 }"}) {
        // With the body of inv first, n_a of top is net 1 in the first variant. If the writer put
        // the bodies in the order of the modules, n_a would come back as net 0. Nets alone and
        // instances alone must each be enough to recover the order.
        const auto graph =
            graph_of(sample_graph({{"module_bodies { module_index: 1 }", ""},
                                   {"module_bodies { module_index: 0", "module_bodies { module_index: 1 " + inv_body +
                                                                           " } module_bodies { module_index: 0"}}));
        H2V_GRAPH copy;
        ASSERT_TRUE(read_into(copy, written(*graph)));
        EXPECT_EQ(dump(copy), dump(*graph)) << inv_body;
    }
}

TEST(GraphWriter, WritesAnEmptyGraphAsFiveRecordsAndUsesUpNoTable) {
    const std::string expected = file_of(graph_message(R"(
        graph_objs { type: T_SYMBOL_TABLE symbol_table { names: "<UNKNOWN>" } }
        graph_objs { type: T_MODULE_DEFS count: 0 }
        graph_objs { type: T_MODULE_BODIES count: 0 }
        graph_objs { type: T_FILENAME_TABLE filename_table {} }
        graph_objs { type: T_TERMINATOR terminator {} })"));
    H2V_GRAPH graph;
    // This makes one write more than there can be tables, so a writer that kept a table for each
    // file would run out before the end.
    for (uint32_t i = 0; i <= UTIL::SYMBOL_TABLES::MAX_TABLES; ++i) ASSERT_EQ(written(graph), expected);
    EXPECT_TRUE(read_into(graph, expected));
}

TEST(GraphWriter, FailsWhereverTheStreamDoes) {
    // A stream buffer with a fixed space and no overflow() of its own. The standard version
    // reports failure, so the first byte that does not fit makes the stream fail.
    struct FULL_DISK : std::streambuf {
        explicit FULL_DISK(size_t room) : bytes(room) { setp(bytes.data(), bytes.data() + room); }
        std::vector<char> bytes;
    };
    const auto graph = graph_of(sample_graph());
    const size_t size = written(*graph).size();
    // Only the last round has room for the whole file. In each earlier one write() must report the
    // failure, wherever in the file it falls.
    for (size_t room = 0; room <= size; ++room) {
        FULL_DISK disk(room);
        std::ostream out(&disk);
        EXPECT_EQ(h2v_get_graph_readwrite()->write(graph.get(), out, BINARY), room == size);
    }
}

TEST(GraphStages, MoveAFileThroughOneMessage) {
    const H2V_IREADWRITE* stages = h2v_get_readwrite();
    const std::unique_ptr<H2V_ISTREAM_RW> stream(stages->create_stream_rw());
    const std::unique_ptr<H2V_IPB_READ> records(stages->create_pb_read());
    const std::unique_ptr<H2V_IGRAPH_READ> builder(stages->create_graph_read());

    GRAPH message;
    std::istringstream in(file_of(sample_graph()));
    ASSERT_TRUE(stream->read(in, &message, BINARY));
    EXPECT_EQ(message.DebugString(), sample_graph().DebugString());

    H2V_GRAPH graph;
    builder->set_graph(&graph);
    // Neither message can be replayed: one repeats the bodies and has no file names, the other has
    // symbols only. Both are refused without an event reaching the builder, or the good message
    // after them would not give SAMPLE_DUMP. That one also has a record after its terminator,
    // which is ignored.
    EXPECT_FALSE(records->read(rearranged({0, 1, 2, 2, 4}), graph.get_symbol_table(), builder.get()));
    EXPECT_FALSE(records->read(rearranged({0}), graph.get_symbol_table(), builder.get()));
    ASSERT_TRUE(records->read(rearranged({0, 1, 2, 3, 4, 1}), graph.get_symbol_table(), builder.get()));
    // label() takes names through str_fast(), so the table's fast names are set up before the
    // dump.
    graph.get_symbol_table()->init_name_fast();
    EXPECT_EQ(dump(graph), SAMPLE_DUMP);

    std::ostringstream out;
    // Unlike the record stage, the writing stage wants the terminator as the last record. A
    // terminator in the middle does not do, and neither does an empty message.
    EXPECT_INTERNAL_ERROR(stream->write(rearranged({0, 4, 1}), out, BINARY), "== PB::H2V::GRAPH_OBJ::T_TERMINATOR");
    EXPECT_INTERNAL_ERROR(stream->write(GRAPH(), out, BINARY), "== PB::H2V::GRAPH_OBJ::T_TERMINATOR");
}

TEST(GraphStages, PutTogetherTheFieldsOfALargeBodyWhereverTheStreamsBufferCutsThem) {
    // Nets of two sizes, the larger with a length of two bytes, and at the end a field that cannot be measured without
    // the schema. A longer name moves the body along the buffer, whose edges lie at every 64 KiB of the file.
    GRAPH graph = sample_graph();
    PB::H2V::MODULE_BODY* body = graph.mutable_graph_objs(2)->mutable_module_bodies()->mutable_module_bodies(0);
    for (int i = 0; i < 6000; ++i) {
        PB::H2V::NET* net = body->add_nets();
        // The sample has 16 symbols, so i % 16 stays within its table.
        net->mutable_name()->set_value(i % 16);
        for (int port = 0; port < (i % 2 == 0 ? 3 : 70); ++port) net->add_ports(port);
    }
    // Field 99 is unknown to the schema. As a fixed32 its tag is 99 * 8 + 5 = 797, written as the
    // bytes 9d 06, and the value 7 follows as 07 00 00 00. Those six bytes are searched for below.
    body->GetReflection()->MutableUnknownFields(body)->AddFixed32(99, 7);
    const std::unique_ptr<H2V_ISTREAM_RW> stream = h2v_create_stream_rw();
    // The extra name sits in the first record, so it moves everything behind it by its length. The
    // comparison is on serialized bytes and so covers the unknown field as well.
    const auto expect_read_alike = [&](size_t shift) {
        GRAPH shifted = graph;
        shifted.mutable_graph_objs(0)->mutable_symbol_table()->add_names(std::string(shift, 'x'));
        GRAPH message;
        std::istringstream in(file_of(shifted));
        ASSERT_TRUE(stream->read(in, &message, BINARY)) << shift;
        EXPECT_TRUE(message.SerializeAsString() == shifted.SerializeAsString()) << shift;
    };
    for (size_t shift = 0; shift < 40; ++shift) expect_read_alike(shift);

    constexpr size_t BUFFER_BYTES = 64 * 1024;
    // The s suffix keeps the zero bytes; a plain literal would end at the first of them.
    const std::string unmeasured = "\x9d\x06\x07\0\0\0"s;
    const size_t at = file_of(graph).find(unmeasured);
    ASSERT_NE(at, std::string::npos);
    // The name takes two bytes more than its text, and the symbol table's length may take another.
    const size_t to_edge = (at / BUFFER_BYTES + 1) * BUFFER_BYTES - at;
    // The lengths from twelve below the distance up to the distance itself carry the field over
    // the edge. The max() keeps the unsigned subtraction from wrapping when the field lies less
    // than twelve bytes before an edge.
    for (size_t shift = std::max<size_t>(to_edge, 12) - 12; shift <= to_edge; ++shift) expect_read_alike(shift);
}

TEST(GraphStages, RefuseToWriteEventsThatMakeNoFile) {
    UTIL::SYMBOL_TABLE* table = util_get_symbol_tables().add_table();
    const NS_SYMBOL::SYM name = table->add("name");
    GRAPH message;
    const auto builder = h2v_create_pb_write();
    builder->set_target(&message, table);
    builder->begin_serialize();

    // The writing builder takes the same events as the reading one and checks them in its own way.
    // A direction must be one it knows, and 3 is not. One body is announced and none arrives, so
    // the count that must be back at 0 at the end is not.
    builder->module_defs_begin(1);
    EXPECT_INTERNAL_ERROR(builder->add_module_port(name, 0, nullptr), "m_module_def != NULL");
    builder->add_module_def(name, 0, nullptr, false);
    EXPECT_INTERNAL_ERROR(builder->add_module_port(name, 3, nullptr), "Unknown Port direction");
    builder->module_defs_end();
    builder->module_bodies_begin(1);
    EXPECT_INTERNAL_ERROR(builder->add_module_net(name, {}, nullptr), "m_module_body != NULL");
    EXPECT_INTERNAL_ERROR(builder->module_bodies_end(), "m_n_bodies == 0");
}

}  // namespace
}  // namespace TESTING
