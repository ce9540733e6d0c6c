#include <functional>
#include <map>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <trnvek/h2v_mux_translator.h>

#include "h2v/h2v_api_impl.h"
#include "harness/build.h"
#include "harness/database.h"
#include "harness/limited_stream.h"
#include "harness/small_device.h"
#include "harness/texts.h"

// Apart from what these tests expect, any outcome is good. What fails them is a signal, a sanitizer's report, an
// exception of another kind, or one of the harness's own checks.

namespace HARNESS {
namespace {

using ::testing::SizeIs;

constexpr int BINARY = UTIL::ISERIALIZABLE::PB_BIN;

using READER = std::function<OUTCOME(const std::string&)>;

/// One of the five streams of the small device, and how to use other bytes in its place.
struct STREAM {
    std::string bytes;
    READER read;
};

BUILD_RESULT build_small_device() {
    BUILD_RESULT built;
    EXPECT_TRUE(build(SMALL_DEVICE().write(), TRANSLATE::WITH, &built).succeeded());
    return built;
}

STREAM stream_of(const std::string& name) {
    if (name == "translate") {
        return {build_small_device().database, [](const std::string& bytes) { return read_and_query(bytes, BINARY); }};
    }
    const std::map<std::string, std::string DEVICE::*> files{{"rtl_graph", &DEVICE::rtl_graph},
                                                             {"rtl_annotations", &DEVICE::rtl_annotations},
                                                             {"blc_graph", &DEVICE::blc_graph},
                                                             {"blc_annotations", &DEVICE::blc_annotations}};
    const DEVICE device = SMALL_DEVICE().write();
    return {device.*files.at(name), [device, file = files.at(name)](const std::string& bytes) {
                DEVICE changed = device;
                changed.*file = bytes;
                return build(changed, TRANSLATE::WITH);
            }};
}

/// Makes each number or letter in turn its neighbour, and something far off. Returns how many of these were refused.
size_t damage_every_byte(const std::string& bytes, const READER& read) {
    size_t n_refused = 0;
    for (size_t offset = 0; offset < bytes.size(); ++offset) {
        for (const int bits : {0x01, 0x04 << offset % 6}) {
            std::string damaged = bytes;
            damaged[offset] = static_cast<char>(damaged[offset] ^ bits);
            EXPECT_NO_THROW(n_refused += !read(damaged).succeeded()) << "bits " << bits << " of byte " << offset;
        }
    }
    return n_refused;
}

TEST(SmallDevice, HasEveryKindOfEdge) {
    // Each of the three live tiles has three inputs to its wire, one to its latch and one to the latch's HIPI node, one
    // to its clock mux, and one from there to the block. Only the top tile has a live wire arriving, on three inputs.
    const BUILD_RESULT built = build_small_device();
    EXPECT_THAT(built.graph.edges[VEK::ROUTING_GRAPH::CRF], SizeIs(3 * 5 + 3));
    EXPECT_THAT(built.graph.edges[VEK::ROUTING_GRAPH::FCD], SizeIs(2));
    EXPECT_THAT(built.graph.edges[VEK::ROUTING_GRAPH::BLC], SizeIs(3 * 6));
    EXPECT_THAT(built.graph.edges[VEK::ROUTING_GRAPH::VIRTUAL], SizeIs(3));
}

class Sweep : public ::testing::TestWithParam<const char*> {};

TEST_P(Sweep, NoStreamThatIsCutShortPassesForWhole) {
    const STREAM stream = stream_of(GetParam());
    ASSERT_TRUE(stream.read(stream.bytes).succeeded());
    for (size_t size = 0; size < stream.bytes.size(); ++size) {
        ASSERT_EQ(stream.read(stream.bytes.substr(0, size)).kind, OUTCOME::INTERNAL_ERROR) << "cut at " << size;
    }
}

TEST_P(Sweep, DamageEndsInAnOutcome) {
    const STREAM stream = stream_of(GetParam());
    EXPECT_GT(damage_every_byte(stream.bytes, stream.read), 0u);
}

INSTANTIATE_TEST_SUITE_P(Streams, Sweep,
                         ::testing::Values("rtl_graph", "rtl_annotations", "blc_graph", "blc_annotations", "translate"),
                         [](const auto& test) { return std::string(test.param); });

TEST(TextSweep, CutsAndDamageEndInAnOutcome) {
    // The text forms of whole files are left to the fuzzer.
    constexpr size_t MAX_SIZE = 2000;
    for (const TEXT_INPUT& input : text_inputs()) {
        SCOPED_TRACE(input.name);
        EXPECT_TRUE(input.read(input.sample).succeeded()) << input.read(input.sample);
        if (input.sample.size() > MAX_SIZE) continue;
        for (size_t size = 0; size < input.sample.size(); ++size) input.read(input.sample.substr(0, size));
        damage_every_byte(input.sample, input.read);
    }
}

void expect_failure_at_every_offset(const std::function<bool(std::ostream&)>& write) {
    // The first write is one that fails, in case it is the only one to prepare something.
    LIMITED_STREAM tiny(1);
    EXPECT_FALSE(write(tiny));
    std::ostringstream whole;
    ASSERT_TRUE(write(whole));
    for (size_t capacity = 0; capacity < whole.str().size(); ++capacity) {
        LIMITED_STREAM out(capacity);
        ASSERT_FALSE(write(out)) << "failing at " << capacity;
        ASSERT_EQ(out.str(), whole.str().substr(0, capacity));
    }
    LIMITED_STREAM just_enough(whole.str().size());
    EXPECT_TRUE(write(just_enough));
    EXPECT_EQ(just_enough.str(), whole.str());
}

TEST(FailingOutput, OfAGraphAndItsAnnotations) {
    const DEVICE device = SMALL_DEVICE().write();
    const OUTCOME outcome = attempt_alone([&] {
        constexpr uint32_t FORMAT = TARNELO_API::FORMAT_PB;
        H2V_TARNELO api;
        std::istringstream graph_file(device.rtl_graph);
        std::istringstream annotation_file(device.rtl_annotations);
        const std::unique_ptr<H2V_IGRAPH> graph(api.create_graph(nullptr));
        if (!api.read_graph(graph.get(), graph_file, FORMAT)) return false;
        const std::unique_ptr<H2V_IANNSS> set(api.create_annotations(graph.get()));
        if (!api.read_annotations(set.get(), annotation_file, FORMAT)) return false;

        expect_failure_at_every_offset([&](std::ostream& out) { return api.write_graph(graph.get(), out, FORMAT); });
        expect_failure_at_every_offset(
            [&](std::ostream& out) { return api.write_annotations(set.get(), out, FORMAT); });
        return true;
    });
    EXPECT_TRUE(outcome.succeeded()) << outcome;
}

TEST(FailingOutput, OfATranslateDatabase) {
    const std::string expected = build_small_device().database;
    const OUTCOME outcome = attempt_alone([&] {
        VEK::ITRANSLATE* translate = vek_create_translate();
        const std::unique_ptr<VEK::API> api(vek_create(nullptr, translate, false));
        read_device(*api, SMALL_DEVICE().write());
        const std::unique_ptr<VEK::FLOORPLAN> floorplan(api->create_floorplan());
        GRAPH_COUNTER counter;
        std::unique_ptr<VEK::ROUTING_GRAPH>(api->create_routing_graph())->generate(counter);

        expect_failure_at_every_offset([&](std::ostream& out) { return translate->write(out, BINARY); });
        std::ostringstream out;
        return translate->write(out, BINARY) && out.str() == expected;
    });
    EXPECT_TRUE(outcome.succeeded()) << outcome;
}

TEST(FailingOutput, OfAMuxDocument) {
    const std::unique_ptr<H2V_IMUX_TRANSLATOR> translator(h2v_create_mux_translator());
    translator->translate("wire", true, "\"H\"", "4", "\"R\"", false, {"in0", "in1", "muxout"});
    expect_failure_at_every_offset(
        [&](std::ostream& out) { return translator->write(out, UTIL::ISERIALIZABLE::PB_TXT); });
}

}  // namespace
}  // namespace HARNESS
