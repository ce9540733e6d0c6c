/*
 * Checks the text form of a GID, such as H4:X1Y2Z3I4, and the plain converter that holds its
 * fields unpacked. Reading into a BASE_GID_CONVERTER needs only the syntax to be right, while
 * reading into a GID64 also needs the type and cell to exist in the current builder. That builder
 * is shared state: creating a newer one changes how existing 64-bit values are read and printed.
 */
#include "util/util_gid_converter.h"

#include "support/gid_map.h"

namespace TESTING {
namespace {

using UTIL::BASE_GID_CONVERTER;
using GidText = GID_MAP_TEST;
using GidConverter = GID_MAP_TEST;

TEST_F(GidConverter, NeedsEveryFieldButTheLengthAndComparesAll) {
    BASE_GID_CONVERTER full;
    full.set(1, 2, 3, 4, GLOBAL, symbol("H"), 4);
    EXPECT_TRUE(full.is_valid());

    // Each copy differs from full in one field. Only the first, which lacks just its length, stays
    // valid, yet none equals full.
    std::vector<BASE_GID_CONVERTER> lacking(7, full);
    lacking[0].set_length(NO_LENGTH);
    lacking[1].set_x(full.INVALID);
    lacking[2].set_y(full.INVALID);
    lacking[3].set_z(full.INVALID);
    lacking[4].set_i(full.INVALID);
    lacking[5].set_gclass(PB::GID_TYPE::INVALID);
    lacking[6].set_name(UTIL::SYM());
    for (size_t field = 0; field < lacking.size(); ++field) {
        EXPECT_EQ(lacking[field].is_valid(), field == 0) << field;
        EXPECT_FALSE(lacking[field].equals(full)) << field;
    }
    // The plain converter has no builder to pack with, so asking it for a 64-bit value is an
    // internal error.
    EXPECT_INTERNAL_ERROR(full.get_gid64(), "false");
    full.clear();
    EXPECT_TRUE(full.equals(*std::unique_ptr<UTIL::IGID_CONVERTER>(m_builder->create_converter())));
    EXPECT_INTERNAL_ERROR(printed(full), "Should not reach here");
}

TEST_F(GidText, ReadsOneGidAfterAnother) {
    // Blanks may stand before the type and after the colon or a letter. X3 and Y7 lie outside the
    // builder's grid and LL_RE is not in its list, which the plain converter does not mind.
    std::istringstream in(" H4:X3Y7Z0I20\nLL_RE: X 1 Y2 Z3 I4");
    BASE_GID_CONVERTER first;
    BASE_GID_CONVERTER second;
    EXPECT_TRUE(in >> first >> second);

    BASE_GID_CONVERTER expected;
    expected.set(3, 7, 0, 20, GLOBAL, symbol("H"), 4);
    EXPECT_TRUE(first.equals(expected));
    std::ostringstream out;
    // The coordinates stay decimal even on a hex stream: I20 must not come out as I14.
    out << std::hex << first << ' ' << second;
    EXPECT_EQ(out.str(), "H4:X3Y7Z0I20 LL_RE:X1Y2Z3I4");
}

TEST_F(GidText, ReportsAMalformedOneAndStoresNothingOfIt) {
    // A letter that was not reached shows as '?': in XaY2Z0I2 the number after X fails, so the
    // other three are never read. 4294967296 is 2^32, one more than 32 bits hold.
    const std::pair<std::string, std::string> cases[] = {
        {"H4", "missing :"},
        {"H4 :X0Y0Z0I0", "missing :"},
        {"GID_INVALID", "missing :"},
        {"H4:X1Q2Z0I2", "xchar = Xychar = Qzchar = Zichar = Imissing x, y, z or i"},
        {"H4:XaY2Z0I2", "xchar = Xychar = ?zchar = ?ichar = ?missing x, y, z or i"},
        {"H4:X1Y2Z0Ia", "stream not good"},
        {"H4:X1Y2Z0I", "stream not good"},
        {"H4:X1Y2", "stream not good"},
        {"H4:X1Y2Z0I4294967296", "stream not good"},
    };
    const auto before = parsed<BASE_GID_CONVERTER>("LL:X1Y1Z1I1");
    for (const auto& [text, message] : cases) {
        // The init-capture is needed because C++17 does not let a lambda capture a structured
        // binding directly. The message is expected twice, once for each kind of target.
        const auto parse_both = [&, &text = text] {
            EXPECT_TRUE(parsed(text, before).equals(before)) << text;
            EXPECT_FALSE(parsed(text, gid("LL:X1Y1Z1I1")).is_valid()) << text;
        };
        EXPECT_EQ(output_of(parse_both), message + '\n' + message + '\n');
    }
}

TEST_F(GidText, GivesTheInvalidGidAndFailsTheStreamForATextThatNamesNoGidOfTheBuilder) {
    // A well-formed text that names no known type or cell fails without a report, as does the end
    // of the input; only broken syntax is reported.
    const std::pair<std::string, std::string> cases[] = {
        {"ZZ:X0Y0Z0I0", ""},
        {"T:X0Y0Z0I0", ""},
        {"H4_INPUT:X0Y0Z0I0", ""},
        {"LL3:X0Y0Z0I0", ""},
        {"H2:X0Y0Z0I0", ""},
        {"H64:X0Y0Z0I0", ""},
        {"H99999999999:X0Y0Z0I0", ""},
        {"H4:X0Y0Z0I131072", ""},
        {"H4:X2Y0Z0I0", ""},
        {"H4:X0Y3Z0I0", ""},
        {"H4:X0Y0Z4I0", ""},
        {"H4:X4294967295Y0Z0I0", ""},
        {"", ""},
        {" \n\t", ""},
        {":X0Y0Z0I0", "missing GID type\n"},
        {"H4", "missing :\n"},
        {"H4:X0Y0", "stream not good\n"},
    };
    for (const auto& [text, report] : cases) {
        std::istringstream in(text);
        // Starts from a value other than the invalid one, so the check below shows that the failed
        // read overwrote it.
        UTIL::GID64 read(0);
        EXPECT_EQ(output_of([&, &in = in] { in >> read; }), report) << text;
        EXPECT_FALSE(read.is_valid()) << text;
        EXPECT_TRUE(in.fail()) << text;
    }
}

TEST_F(GidText, ReadsGidsUntilTheEndOfTheInput) {
    uint64_t first = 0;
    uint64_t last = 0;
    m_builder->encode_gid64(&first, 1, 2, 3, 4, GLOBAL, symbol("H"), 4);
    m_builder->encode_gid64(&last, 0, 0, 0, 131071, GLOBAL, symbol("LL"), NO_LENGTH);
    for (const std::string end : {"", "\n", " \n "}) {
        // With an empty end the last number runs into the end of the stream. That sets eofbit but
        // not failbit, so the GID still counts and only the next read ends the loop.
        std::istringstream in("H4:X1Y2Z3I4\nLL:X0Y0Z0I131071" + end);
        std::vector<UTIL::GID64> gids;
        for (UTIL::GID64 gid; in >> gid;) gids.push_back(gid);
        EXPECT_THAT(gids, ::testing::ElementsAre(UTIL::GID64(first), UTIL::GID64(last)));

        std::istringstream again("H4:X1Y2Z3I4\nLL:X0Y0Z0I131071" + end);
        int n_read = 0;
        for (BASE_GID_CONVERTER fields; again >> fields;) ++n_read;
        EXPECT_EQ(n_read, 2);
    }
}

TEST_F(GidText, PacksWithTheNewestBuilderForAsLongAsItLives) {
    const UTIL::GID64 packed = gid("LL:X1Y2Z3I7");
    EXPECT_EQ(packed.get_value(), uint64_t{23} << 34 | 1 << 17 | 7);
    EXPECT_EQ(printed(packed), "LL:X1Y2Z3I7");
    EXPECT_EQ(printed(UTIL::GID64()), "GID_INVALID");

    auto newer = util_create_gid64_builder();
    newer->set_symbol_file(&m_symbols);
    newer->set_dimensions(30, 1, 1);
    newer->add_global_gid_types({{symbol("V"), 2}, {symbol("V"), 3}});
    // Destroying the older builder must leave the newer one current. The same bits now mean cell
    // 23 of a 30 by 1 by 1 grid and type 1 of the new list, so LL:X1Y2Z3I7 becomes V3:X23Y0Z0I7.
    m_builder.reset();
    EXPECT_EQ(printed(packed), "V3:X23Y0Z0I7");
    EXPECT_EQ(gid("V3:X23Y0Z0I7"), packed);

    newer.reset();
    EXPECT_INTERNAL_ERROR(printed(packed), "s_current_gid_converter != NULL");
    EXPECT_INTERNAL_ERROR(gid("V3:X0Y0Z0I0"), "s_current_gid_converter != NULL");
    EXPECT_INTERNAL_ERROR(parsed<BASE_GID_CONVERTER>("V3:X0Y0Z0I0"), "s_current_symbol_file != NULL");
}

}  // namespace
}  // namespace TESTING
