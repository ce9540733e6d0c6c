/*
 * Runs the public API of a build from its input streams to the generated routing graph. The order
 * is fixed: each graph is read before its annotations, all four inputs before the floorplan, and
 * the floorplan before a routing graph. call() drives the API step by step to check that order,
 * while BUILD goes through the steps at once for the tests that look at results. The other tests
 * put their own service, builder or failing stream in place of the usual one and watch the calls,
 * the messages or the lifetimes.
 */
#include <regex>
#include <sstream>
#include <vector>

#include "sample_device.h"
#include "support/build.h"
#include "support/expectations.h"

namespace {

using namespace TESTING;

/// Makes the calls that the letters stand for: G and A read the RTL graph and its annotations, g and a those of the
/// BLC graph, F creates the floorplan and R a routing graph.
void call(const std::string& letters, const DEVICE& device, VEK::ITRANSLATE* translate = nullptr) {
    const std::unique_ptr<VEK::API> api(vek_create(nullptr, translate, false));
    for (const char letter : letters) {
        // Each reading step gets a new stream over its input, so a repeated letter fails because
        // of the order of calls and not because a stream is used up.
        const auto read = [&](void (VEK::API::*operation)(std::istream&), const std::string& input) {
            std::istringstream in(input);
            (*api.*operation)(in);
        };
        if (letter == 'G') read(&VEK::API::read_rtl_graph, device.rtl_graph);
        if (letter == 'A') read(&VEK::API::read_rtl_annotation, device.rtl_annotations);
        if (letter == 'g') read(&VEK::API::read_blc_graph, device.blc_graph);
        if (letter == 'a') read(&VEK::API::read_blc_annotation, device.blc_annotations);
        // The results are deleted at once, but the API remembers that a floorplan was made: a
        // second F fails, and R still works.
        if (letter == 'F') std::unique_ptr<VEK::FLOORPLAN>{api->create_floorplan()}.reset();
        if (letter == 'R') std::unique_ptr<VEK::ROUTING_GRAPH>{api->create_routing_graph()}.reset();
    }
}

TEST(Api, InsistsOnTheOrderOfItsOperations) {
    const DEVICE device = make_sample_device();
    // The reads of the two graphs may be mixed, and one floorplan serves several routing graphs.
    call("gGaAFRR", device);

    // The errors for F follow the order of its checks: RTL graph, RTL annotations, BLC graph, BLC
    // annotations. Each row supplies one input more than the last, so the next check is the one
    // that fails.
    const std::pair<const char*, const char*> mistakes[] = {
        {"GG", "m_rtl_graph == NULL"},
        {"gg", "m_blc_graph == NULL"},
        {"GAA", "m_rtl_annss == NULL"},
        {"gaa", "m_blc_annss == NULL"},
        {"gA", "Call read_rtl_graph first."},
        {"Ga", "Call read_blc_graph first."},
        {"F", "m_rtl_graph"},
        {"GF", "m_rtl_annss"},
        {"GAF", "m_blc_graph"},
        {"GAgF", "m_blc_annss"},
        {"GAgaFF", "m_instance_tree == NULL"},
        {"GAgaR", "Can't create routing graph without a floorplan. Call create_floorplan first."},
    };
    for (const auto& [letters, error] : mistakes) EXPECT_INTERNAL_ERROR(call(letters, device), error) << letters;
    EXPECT_INTERNAL_ERROR(call("GAgaFF", device, vek_create_translate()),
                          "create_floorplan was already called: a build makes one floorplan\nIE ");
}

TEST(Api, NamesTheInputThatItCannotRead) {
    // The letters stop at the input under test. The annotations need their graph first, so their
    // rows read an intact graph before the damaged input.
    const std::tuple<std::string DEVICE::*, const char*, const char*> inputs[] = {
        {&DEVICE::rtl_graph, "G", "Failed read of RTL graph"},
        {&DEVICE::rtl_annotations, "GA", "Failed read of RTL annotations"},
        {&DEVICE::blc_graph, "g", "Failed read of BLC graph"},
        {&DEVICE::blc_annotations, "ga", "Failed read of BLC annotations"},
    };
    for (const auto& [input, letters, error] : inputs) {
        // The device is made anew each time because its input loses its last character below, and
        // the next row needs the others whole.
        DEVICE device = make_sample_device();
        (device.*input).pop_back();
        EXPECT_INTERNAL_ERROR(call(letters, device), error);
    }
}

TEST(Api, SaysWhyAStreamDoesNotRead) {
    const DEVICE device = make_sample_device();
    std::istringstream failed(device.rtl_graph);
    failed.setstate(std::ios::failbit);
    std::istringstream empty;
    std::istringstream cut(device.rtl_graph.substr(0, device.rtl_graph.size() - 1));
    std::istringstream whole(device.rtl_graph);
    std::istringstream no_annotations;
    // Each report ends in a line break and "IE ", so the reason must stand on a line of its own
    // before the internal error.
    const std::pair<std::istream*, std::string> inputs[] = {
        {&failed, "The RTL graph cannot be read: the stream is not open, or has failed already\nIE "},
        {&empty, "The RTL graph cannot be read: the stream is empty\nIE "},
        {&cut,
         "The RTL graph cannot be read: the records end, or one does not read, before the T_TERMINATOR "
         "record\nIE "},
    };
    for (const auto& [in, report] : inputs) {
        // Each stream gets an API of its own, since a second graph is refused before its stream is
        // looked at.
        const std::unique_ptr<VEK::API> api(vek_create(nullptr, nullptr, false));
        EXPECT_INTERNAL_ERROR(api->read_rtl_graph(*in), report);
    }
    const std::unique_ptr<VEK::API> api(vek_create(nullptr, nullptr, false));
    api->read_rtl_graph(whole);
    EXPECT_INTERNAL_ERROR(api->read_rtl_annotation(no_annotations),
                          "The RTL annotations cannot be read: the stream is empty\nIE ");
}

/// A host's service, which notes what it is asked and passes it on to the built-in one.
class SERVICE : public TARNELO_API {
public:
    // The service owns the built-in one and gives it back through the function that pairs with
    // h2v_create_tarnelo_api().
    virtual ~SERVICE() { h2v_delete_tarnelo_api(m_built_in); }

    const char* get_version() const override { return "test"; }
    H2V_IGRAPH* create_graph(UTIL::SYMBOL_TABLE* table) override {
        return note(table != nullptr ? "graph in a given table" : "graph").create_graph(table);
    }
    UTIL::SYMBOL_TABLE* get_symbol_table(const H2V_IGRAPH* graph) override { return graph->get_symbol_table(); }
    bool read_graph(H2V_IGRAPH* graph, std::istream& in, uint32_t format) override {
        return note("read in format " + std::to_string(format)).read_graph(graph, in, format);
    }
    bool write_graph(H2V_IGRAPH*, std::ostream&, uint32_t) override { return false; }
    H2V_IANNSS* create_annotations(H2V_IGRAPH* graph) override { return note("set").create_annotations(graph); }
    bool write_annotations(H2V_IANNSS*, std::ostream&, uint32_t) override { return false; }
    bool read_annotations(H2V_IANNSS* set, std::istream& in, uint32_t format) override {
        return note("read set in format " + std::to_string(format)).read_annotations(set, in, format);
    }

    std::string calls;

private:
    // Returns the built-in service, so that a method can note a call and pass it on in one
    // expression. The note is therefore made before the call runs.
    TARNELO_API& note(const std::string& call) {
        calls += call + "; ";
        return *m_built_in;
    }

    TARNELO_API* m_built_in = h2v_create_tarnelo_api();
};

TEST(Api, ReadsThroughAHostsServiceAndLeavesItToTheHost) {
    const DEVICE device = make_sample_device();
    SERVICE service;
    EXPECT_EQ(listing_of(*BUILD(device, BUILD::WITHOUT_DATABASE, false, &service).create_graph()),
              listing_of(*BUILD(device).create_graph()));
    // A build asks for the RTL graph and then for the BLC graph in the same way. The entry "graph"
    // shows that it passes no table, which would have been noted as "graph in a given table".
    // Reading the notes after the build has ended also requires that the build did not delete the
    // service, which lives on the stack.
    const std::string one_graph = "graph; read in format 1; set; read set in format 1; ";
    EXPECT_EQ(service.calls, one_graph + one_graph);
}

/// A graph of the test's own class, which keeps its elements in a graph of the library's behind it.
class WRAPPED_GRAPH final : public H2V_IGRAPH {
public:
    explicit WRAPPED_GRAPH(H2V_IGRAPH* inner) : m_inner(inner) {}

    H2V_IGRAPH* get_inner() const { return m_inner.get(); }

    void accept_enter(TRN_IVISITOR& visitor) override { m_inner->accept_enter(visitor); }
    void accept_leave(TRN_IVISITOR& visitor) override { m_inner->accept_leave(visitor); }
    H2V_ID get_id() const override { return m_inner->get_id(); }
    NS_SYMBOL::SYM get_name() const override { return m_inner->get_name(); }
    const H2V_IFILELINE* get_fileline() const override { return m_inner->get_fileline(); }

    uint32_t get_num_modules() const override { return m_inner->get_num_modules(); }
    H2V_IMODULE* get_top_module() const override { return m_inner->get_top_module(); }
    H2V_IMODULE* lookup_module(NS_SYMBOL::SYM name) const override { return m_inner->lookup_module(name); }
    H2V_IMODULE* get_module(int index) const override { return m_inner->get_module(index); }
    UTIL::MODULE_INDEX lookup_module_index(NS_SYMBOL::SYM name) const override {
        return m_inner->lookup_module_index(name);
    }
    UTIL::SYMBOL_TABLE* get_symbol_table() const override { return m_inner->get_symbol_table(); }

    // A build never asks a graph of another class for these.
    H2V_IINSTANCE_PATHS* create_instance_paths() const override { return nullptr; }
    H2V_IINSTANCE_TREE* create_instance_tree(bool) const override { return nullptr; }
    H2V_IGRAPH* create_hybrid_graph(const H2V_IGRAPH*, const H2V_IMODULE_MATCH*) const override { return nullptr; }
    UTIL::IHIERARCHY::IMODULES* create_hierarchy() const override { return nullptr; }
    UTIL::IHIERARCHY::IMODULES* create_hybrid_hierarchy(const H2V_IGRAPH*, const H2V_IMODULE_MATCH*) const override {
        return nullptr;
    }
    IHPATH* create_hpath() const override { return nullptr; }
    void populate_fanin_fanout(H2V_IANNSS*) override {}

private:
    std::unique_ptr<H2V_IGRAPH> m_inner;
};

/// Makes its first `n_own` graphs of its own class, and reads them itself.
struct OWN_GRAPHS final : SERVICE {
    explicit OWN_GRAPHS(int n_own) : n_own(n_own) {}

    H2V_IGRAPH* create_graph(UTIL::SYMBOL_TABLE* table) override {
        H2V_IGRAPH* graph = SERVICE::create_graph(table);
        // The first graphs asked for are wrapped, so 1 means the RTL graph alone and 2 the BLC
        // graph as well. The counter runs on below zero, where the comparison still holds it off.
        return n_own-- > 0 ? new WRAPPED_GRAPH(graph) : graph;
    }
    bool read_graph(H2V_IGRAPH* graph, std::istream& in, uint32_t format) override {
        // The built-in reader gets the library's own graph: the one inside a wrapper, or the given
        // one where the cast finds no wrapper.
        const auto* own = dynamic_cast<WRAPPED_GRAPH*>(graph);
        return SERVICE::read_graph(own != nullptr ? own->get_inner() : graph, in, format);
    }

    int n_own;
};

TEST(Api, TakesAServicesGraphOfAnotherClassThroughItsInterface) {
    const DEVICE device = make_sample_device();
    for (const auto database : {BUILD::WITHOUT_DATABASE, BUILD::WITH_DATABASE}) {
        // With the RTL graph alone in a foreign class, the copy must lose nothing: the listing and
        // the stored database equal those of an ordinary build.
        OWN_GRAPHS own_rtl_graph(1);
        const BUILD copied(device, database, false, &own_rtl_graph);
        const BUILD read(device, database);
        EXPECT_EQ(listing_of(*copied.create_graph()), listing_of(*read.create_graph()));
        if (database == BUILD::WITH_DATABASE) {
            EXPECT_TRUE(stored(*copied.translate) == stored(*read.translate));
        }
    }

    // Inside a block a build follows stored edges, which no interface shows.
    OWN_GRAPHS own_graphs(2);
    // Declared outside the lambda so that the build outlives the capture of its warning. Its
    // floorplan is compared afterwards and must not suffer from the lost edges.
    std::unique_ptr<BUILD> build;
    EXPECT_EQ(output_of([&] { build = std::make_unique<BUILD>(device, BUILD::WITHOUT_DATABASE, false, &own_graphs); }),
              "Warning: the BLC graph is of the service's own class, and is copied into the library's. Its stored "
              "edges do not pass through the interface, so the build finds no BLC edges.\n");
    EXPECT_EQ(listing_of(*build->floorplan), listing_of(*BUILD(device).floorplan));
}

TEST(Api, RefusesAServiceWithoutGraphsOrSets) {
    // The first returns no graph at all. The second gets as far as a graph that has been read and
    // then returns no set, so the error names the annotations.
    struct NO_GRAPHS final : SERVICE {
        H2V_IGRAPH* create_graph(UTIL::SYMBOL_TABLE*) override { return nullptr; }
    } no_graphs;
    struct NO_SETS final : SERVICE {
        H2V_IANNSS* create_annotations(H2V_IGRAPH*) override { return nullptr; }
    } no_sets;

    const DEVICE device = make_sample_device();
    EXPECT_INTERNAL_ERROR(BUILD(device, BUILD::WITHOUT_DATABASE, false, &no_graphs),
                          "The service created no RTL graph");
    EXPECT_INTERNAL_ERROR(BUILD(device, BUILD::WITHOUT_DATABASE, false, &no_sets),
                          "The service created no set for the RTL annotations");
}

/// Notes every call, but a run of nodes or of edges only once.
struct CALL_LOG final : VEK::ROUTING_GRAPH::IBUILDER {
    void begin_graph() override { log += "graph{ "; }
    void begin_nodes() override { log += "nodes{ "; }
    // Numbers the nodes from 0 in the order in which they arrive.
    VEK::NODE_ID add_node(const VEK::ROUTING_GRAPH::NODE&) override {
        add_once("node ");
        return n_nodes++;
    }
    void end_nodes() override { log += "}nodes "; }
    void begin_edges(VEK::ROUTING_GRAPH::EDGE_KIND kind) override { log += "edges" + std::to_string(kind) + "{ "; }
    void add_edge(const VEK::ROUTING_GRAPH::EDGE&) override { add_once("edge "); }
    void end_edges() override { log += "}edges "; }
    void end_graph() override { log += "}graph"; }

    void add_once(const std::string& call) {
        // Adds the call unless the log already ends with it. After "nodes{ " the text "node " is
        // not found and is added; the next node finds it at the very end and adds nothing. The
        // subtraction needs a log at least as long as the call, which the text of begin_graph()
        // provides.
        if (log.rfind(call) != log.size() - call.size()) log += call;
    }

    std::string log;
    VEK::NODE_ID n_nodes = 0;
};

TEST(Api, CallsTheBuilderInAFixedOrder) {
    for (const auto database : {BUILD::WITHOUT_DATABASE, BUILD::WITH_DATABASE}) {
        CALL_LOG builder;
        BUILD(make_sample_device(), database).create_graph()->generate(builder);
        // The kinds come as 0, 2, 1, 3 and not in the order of their numbers, with or without a
        // database. The sample has at least one edge of each kind, or an "edge " would be absent.
        EXPECT_EQ(builder.log,
                  "graph{ nodes{ node }nodes edges0{ edge edges2{ edge edges1{ edge edges3{ edge }edges }graph");
    }
}

TEST(Api, TimesEveryPhaseOnRequestAndIsOtherwiseSilent) {
    const auto lines = [](BUILD::DATABASE database, bool timing) {
        // The build is a temporary inside the captured call, so it also ends there and its closing
        // "VEK takes" line is part of the output.
        const std::string output =
            output_of([&] { listing_of(*BUILD(make_sample_device(), database, timing).create_graph()); });
        // Measured times differ between runs, so each number and its line break become a bar: "VEK
        // takes  : 12" turns into "VEK takes |".
        return std::regex_replace(output, std::regex(" : [0-9]+\n"), "|");
    };
    // The phases are split where a database adds one of its own, the remapping of the nodes,
    // between the nodes and the first edges.
    const std::string before =
        "read rtl graph takes |read rtl annotation takes |read blc graph takes |read blc annotation takes |"
        "create floorplan takes: |populate fanin and fanout array takes: |generate nodes takes: |";
    const std::string after =
        "generate CRF edges takes: |generate FCD edges takes: |generate BLC edges takes: |"
        "generate VIRTUAL edges takes: |VEK takes |";
    EXPECT_EQ(lines(BUILD::WITHOUT_DATABASE, true), before + after);
    EXPECT_EQ(lines(BUILD::WITH_DATABASE, true), before + "remap nodes takes: |" + after);
    EXPECT_EQ(lines(BUILD::WITH_DATABASE, false), "");
}

TEST(Api, TimesItsWholeLifeAlsoWhenAnExceptionEndsIt) {
    struct HOST_FAILURE {};
    struct FAILING_BUILDER final : VEK::ROUTING_GRAPH::IBUILDER {
        void begin_graph() override {}
        void begin_nodes() override {}
        VEK::NODE_ID add_node(const VEK::ROUTING_GRAPH::NODE&) override { return 0; }
        void end_nodes() override {}
        // The nodes are finished by now, so the exception falls into the first edge phase and
        // leaves the earlier phases with their lines.
        void begin_edges(VEK::ROUTING_GRAPH::EDGE_KIND) override { throw HOST_FAILURE(); }
        void add_edge(const VEK::ROUTING_GRAPH::EDGE&) override {}
        void end_edges() override {}
        void end_graph() override {}
    };
    const DEVICE device = make_sample_device();
    const std::string output = output_of([&] {
        // The exception is caught inside the captured call. The build is destroyed while the stack
        // unwinds, and the line for its whole life still reaches the output.
        try {
            FAILING_BUILDER builder;
            BUILD(device, BUILD::WITHOUT_DATABASE, true).create_graph()->generate(builder);
        } catch (const HOST_FAILURE&) {
        }
    });
    // The phase that the exception ends stays silent.
    EXPECT_THAT(std::regex_replace(output, std::regex(" : [0-9]+\n"), "|"),
                ::testing::EndsWith("generate nodes takes: |VEK takes |"));
}

TEST(Api, FillsTheDatabaseInTheFirstGenerationOfAnyOfItsGraphs) {
    const BUILD build(make_sample_device(), BUILD::WITH_DATABASE);
    // Both graphs exist before either is generated. The later one goes first, to show that the
    // filling depends on the first generation and not on the order of creation.
    const auto early = build.create_graph();
    const auto late = build.create_graph();
    const std::string listing = listing_of(*late);
    const std::string database = stored(*build.translate);

    // Every later generation, also by a graph created afterwards, must repeat the listing and
    // leave the stored database as it is.
    EXPECT_EQ(listing_of(*late), listing);
    EXPECT_EQ(listing_of(*early), listing);
    EXPECT_EQ(listing_of(*build.create_graph()), listing);
    EXPECT_EQ(stored(*build.translate), database);
}

TEST(Api, KeepsTwoBuildsApart) {
    const DEVICE devices[] = {make_sample_device({7, 8}), make_sample_device({3, 2})};
    const auto result = [](const BUILD& build) {
        const std::string graph = listing_of(*build.create_graph());
        return listing_of(*build.floorplan) + graph + stored(*build.translate);
    };
    // These two builds are temporaries, gone before the next begins, and give the results to
    // compare with.
    const std::string large_alone = result(BUILD(devices[0], BUILD::WITH_DATABASE));
    const std::string little_alone = result(BUILD(devices[1], BUILD::WITH_DATABASE));

    // Now both builds are alive at once. State shared between them, such as a common table or
    // counter, could show as a difference from the results above.
    const BUILD large(devices[0], BUILD::WITH_DATABASE);
    const BUILD little(devices[1], BUILD::WITH_DATABASE);
    EXPECT_TRUE(result(large) == large_alone);
    EXPECT_TRUE(result(little) == little_alone);
}

TEST(Api, LetsItsResultsBeDeletedBeforeOrAfterIt) {
    BUILD build(make_sample_device());
    EXPECT_STREQ(build.api->get_version(), "v0.1");
    const std::string listing = listing_of(*build.create_graph());
    // The floorplan goes before the routing graph is even created, and the API goes while that
    // graph still exists. The graph is then deleted last, at the end of the scope.
    build.floorplan.reset();
    const auto graph = build.create_graph();
    EXPECT_EQ(listing_of(*graph), listing);
    build.api.reset();
}

}  // namespace
