/*
 * Checks what the indenting manipulators and block helpers write, and how long their settings stay
 * on a stream. A block or handle puts a filter with print options on the stream, and later ones
 * share it until the first has gone. The last tests cover the starting format of transports and
 * the message levels kept between calls.
 */
#include "util/util_indent.h"

#include <memory>

#include "support/expectations.h"
#include "support/stores.h"

namespace TESTING {
namespace {

// The level may sink below zero and is remembered there: the third unindent makes it -1, so the
// next indent brings it back to 0 for g, and h is the first at 1.
TEST(Indent, IndentsLinesThatHoldSomethingFromTheNextLineOn) {
    std::ostringstream out;
    const UTIL::INDENT indent(out);
    out << "a" << util_indent << "b\nc\n\n" << util_indent << "d\n" << util_unindent << util_unindent << "e\n";
    out << util_unindent << "f\n" << util_indent << "g\n" << util_indent << "h";
    EXPECT_EQ(out.str(), "ab\n   c\n\n      d\ne\nf\ng\n   h");
}

TEST(Indent, NestedBlocksShareTheOutermostFilter) {
    std::ostringstream out;
    // A string stream's own rdbuf() returns its own buffer whatever is installed; the base class
    // shows the buffer in use.
    std::ostream& stream = out;
    const std::streambuf* original = stream.rdbuf();
    {
        const UTIL::BLOCK outer(out, "A ");
        out << util_print_mode_3;
        {
            const UTIL::LINE_BLOCK inner(out, "B", 1, ' ');
            out << util_get_print_mode(out) << '\n';
        }
        out << "x\n";
    }
    EXPECT_EQ(out.str(), "A {\n   B1 {\n      3\n   }\n   x\n}");
    EXPECT_EQ(stream.rdbuf(), original);
}

TEST(Indent, OptionsLiveAsLongAsTheFirstHandle) {
    std::ostringstream out;
    std::unique_ptr<UTIL::IINDENT> handle(util_create_indent(out));
    EXPECT_EQ(handle->get_print_mode(), UTIL::PRINT_SHORT);
    handle->set_print_mode(UTIL::PRINT_STATISTICS);
    // This handle dies with the statement, and its mode leaves no trace because the first handle
    // still holds the options.
    std::unique_ptr<UTIL::IINDENT>(util_create_indent(out))->set_print_mode(UTIL::PRINT_MINIMAL);
    EXPECT_EQ(util_get_print_mode(out), UTIL::PRINT_STATISTICS);

    int mode = 0;
    for (const auto manipulator : {util_print_mode_0, util_print_mode_1, util_print_mode_2, util_print_mode_3}) {
        out << manipulator;
        EXPECT_EQ(handle->get_print_mode(), mode++);
    }
    EXPECT_TRUE(util_get_print_table_id(out << util_print_table_id));

    handle.reset();
    out << util_print_mode_3 << util_print_table_id << util_indent << "x";
    EXPECT_FALSE(util_has_indent(out));
    EXPECT_EQ(util_get_print_mode(out), UTIL::PRINT_SHORT);
    EXPECT_FALSE(util_get_print_table_id(out));
    EXPECT_EQ(out.str(), "x");
}

TEST(Indent, LeavesAFailedPrintVisibleOnTheStream) {
    const std::string whole = "{\n   x\n}";
    for (size_t room = 0; room <= whole.size(); ++room) {
        FAILING_STREAM out(room);
        {
            const UTIL::BLOCK block(out);
            out << "x\n";
        }
        // The block writes its closing brace as it ends, so the state is read after the scope.
        // With room for 7 of the 8 characters just that brace is lost.
        EXPECT_EQ(out.fail(), room < whole.size()) << room;
    }
}

TEST(Transports, StartInTextFormat) {
    std::stringstream stream;
    const std::unique_ptr<UTIL::ITRANSPORT> in(util_create_transport_in(stream));
    const std::unique_ptr<UTIL::ITRANSPORT> out(util_create_transport_out(stream));
    in->set_format(UTIL::ISERIALIZABLE::PB_BIN);
    EXPECT_EQ(in->get_format(), 0U);
    EXPECT_EQ(out->get_format(), 1U);
}

TEST(MessageLevels, KeepTheStreamOfTheFirstCall) {
    // Null selects std::cout here. An earlier call with another stream would decide the result
    // instead.
    util_get_message_levels(nullptr);
    const UTIL::MESSAGE_LEVELS& levels = util_get_message_levels(&std::cerr);
    EXPECT_EQ(levels.m_out, &std::cout);
    EXPECT_EQ(levels.m_names.at(levels.m_level), "W");
}

}  // namespace
}  // namespace TESTING
