#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/delimited_message_util.h>

#include "files.h"
#include "split.h"
#include "summary.h"
#include "support/build.h"
#include "support/expectations.h"

namespace {

using namespace TESTING;
using LINES = std::vector<std::string>;

/// The example of the formats page, built from the page's own text.
class FormatsPage : public ::testing::Test {
protected:
    FormatsPage() {
        std::ifstream file = open_file(std::filesystem::absolute(TRNVEK_DOCS_DIR "/formats.md").make_preferred());
        for (std::string line; std::getline(file, line);) m_page.push_back(line);
    }

    /// The lines of the first block that follows the line `heading`.
    LINES block(const std::string& heading) const {
        LINES lines;
        auto line = std::find(m_page.begin(), m_page.end(), heading);
        line = std::find_if(line, m_page.end(), [](const std::string& text) { return text.rfind("```", 0) == 0; });
        if (line == m_page.end()) return lines;
        for (++line; line != m_page.end() && line->rfind("```", 0) != 0; ++line) lines.push_back(*line);
        return lines;
    }

    /// The records of a file as the page writes them: a line that does not begin with a blank starts a record, with
    /// the name of its type and then its message in text form, which the lines that begin with a blank continue.
    std::string records(const std::string& file) const {
        std::ostringstream out;
        LINES texts;
        for (const std::string& line : block('`' + file + "`:")) {
            if (line.empty() || line[0] == ' ') {
                texts.back() += '\n' + line;
            } else {
                texts.push_back(line);
            }
        }
        for (const std::string& text : texts) {
            const size_t end_of_type = text.find(' ');
            const std::unique_ptr<google::protobuf::Message> message(new_message(text.substr(0, end_of_type)));
            const std::string body = end_of_type == std::string::npos ? "" : text.substr(end_of_type);
            EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(body, message.get())) << text;
            google::protobuf::util::SerializeDelimitedToOstream(*message, &out);
        }
        return out.str();
    }

private:
    static google::protobuf::Message* new_message(const std::string& type) {
        const google::protobuf::DescriptorPool* pool = google::protobuf::DescriptorPool::generated_pool();
        const google::protobuf::Descriptor* descriptor = pool->FindMessageTypeByName("PB." + type);
        if (descriptor == nullptr) descriptor = pool->FindMessageTypeByName("PB.H2V." + type);
        if (descriptor == nullptr) throw std::invalid_argument("no message type " + type);
        return google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor)->New();
    }

    LINES m_page;
};

std::string joined(const LINES& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + '\n';
    return text;
}

TEST_F(FormatsPage, ShowsWhatItsExampleGives) {
    for (const char* file : {"rtl.graph", "rtl.ann", "blc.graph", "blc.ann", "device.listing"}) {
        ASSERT_FALSE(block('`' + std::string(file) + "`:").empty()) << file;
    }
    const DEVICE device{records("rtl.graph"), records("rtl.ann"), records("blc.graph"), records("blc.ann")};
    const BUILD build(device, BUILD::WITH_DATABASE);
    const std::unique_ptr<VEK::ROUTING_GRAPH> graph = build.create_graph();
    const std::string floorplan = listing_of(*build.floorplan);
    EXPECT_EQ(floorplan + listing_of(*graph), joined(block("`device.listing`:")));

    // The transcript: a build that prints its summary, then a split of the pairs that it echoes.
    const LINES transcript = block("### What the example gives");
    const auto is_command = [](const std::string& line) { return line.rfind("$ ", 0) == 0; };
    const auto build_command = std::find_if(transcript.begin(), transcript.end(), is_command);
    const auto split_command = std::find_if(build_command + 1, transcript.end(), is_command);
    ASSERT_NE(split_command, transcript.end());
    GRAPH_COUNTER counter;
    graph->generate(counter);
    std::ostringstream summary;
    print_summary(summary, *build.floorplan, counter);
    EXPECT_EQ(summary.str(), joined(LINES(build_command + 1, split_command)));

    std::istringstream store(stored(*build.translate));
    const std::unique_ptr<VEK::ITRANSLATE> translate(vek_create_translate());
    translate->read(store, UTIL::ISERIALIZABLE::PB_BIN);
    EDGE_SPLITTER splitter(*translate);
    const size_t first_quote = split_command->find('"');
    std::istringstream pairs(split_command->substr(first_quote + 1, split_command->rfind('"') - first_quote - 1));
    LINES lines;
    for (std::string source, destination; pairs >> source >> destination;) {
        lines.push_back(splitter.split(source, destination));
    }
    EXPECT_EQ(lines, LINES(split_command + 1, transcript.end()));
}

}  // namespace
