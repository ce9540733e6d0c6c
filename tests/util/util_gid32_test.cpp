#include "util/util_gid32.h"

#include "support/gid_map.h"
#include "util/util_gid_converter.h"

namespace TESTING {
namespace {

class Gid32 : public GID_MAP_TEST {
protected:
    Gid32() {
        m_gid32->set_dimensions(2, 3, 4);
        m_gid32->add_global_gid_types({{symbol("H"), 4}, {symbol("LL"), NO_LENGTH}});
    }

    uint32_t encode(const std::string& text) {
        const auto gid = parsed<UTIL::BASE_GID_CONVERTER>(text);
        uint32_t value = 0;
        m_gid32->encode_gid32(&value, gid.get_x(), gid.get_y(), gid.get_z(), gid.get_i(), gid.get_gclass(),
                              gid.get_name(), gid.get_length());
        return value;
    }

    const std::unique_ptr<UTIL::GID32_BUILDER> m_gid32 = util_create_gid32_builder();
    const std::unique_ptr<UTIL::IGID_CONVERTER> m_converter{m_gid32->create_converter()};
};

TEST_F(Gid32, EncodesAndDecodesBothLayouts) {
    const std::pair<std::string, uint32_t> cases[] = {
        {"LL:X1Y2Z3I1023", 0x80000000 | 23 << 14 | 1 << 10 | 1023},
        {"A_RE:X1Y2Z3I8191", 8191},
        {"A_INPUT:X1Y2Z3I5", 1 << 13 | 5},
        {"A_RE:X0Y0Z1I6", 2 << 13 | 6},
        {"A_RE:X1Y2Z3I7", 7},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(encode(text), value) << text;
        EXPECT_TRUE(m_converter->decode_gid32(value));
        EXPECT_EQ(printed(*m_converter), text);
        EXPECT_EQ(m_converter->get_gid32(), value);
    }
    EXPECT_THAT(printed(*m_gid32),
                ::testing::StartsWith("GID32_BUILDER {\n   m_index_to_xyz.size() = 24\n   m_index_to_xyzt.size() = 3\n"
                                      "   m_max_xyz_i =  1023\n   m_max_xyzt_i = 8191\n   m_gid_types = GID_TYPE_"));

    // A converter numbers no new pair of cell and type, and the index that stands for none cannot be decoded.
    m_converter->set_x(0);
    EXPECT_RANGE_REPORT(m_converter->get_gid32(), "Mask = 0x3ffff Illegal xyzt = 0x3ffff\n");
}

TEST_F(Gid32, RefusesPartsThatDoNotFit) {
    for (int length = 10; length < 24; ++length) encode("H" + std::to_string(length) + ":X0Y0Z0I0");
    EXPECT_RANGE_REPORT(encode("H24:X0Y0Z0I1024"), "Mask = 0xf Illegal t = 0x10\nMask = 0x3ff Illegal i = 0x400\n");
    EXPECT_RANGE_REPORT(encode("A_RE:X0Y0Z0I8192"), "Mask = 0x1fff Illegal i = 0x2000\n");
    EXPECT_THROW(encode("A_RE:X2Y0Z0I0"), std::out_of_range);

    // The last cell of the GLOBAL layout is reserved for the invalid index.
    const std::unique_ptr<UTIL::GID32_BUILDER> wide = util_create_gid32_builder();
    wide->set_symbol_file(&m_symbols);
    wide->set_dimensions(2, 1, 0x10000);
    wide->add_global_gid_types({{symbol("LL"), NO_LENGTH}});
    uint32_t value = 0;
    wide->encode_gid32(&value, 1, 0, 0xFFFE, 0, GLOBAL, symbol("LL"), NO_LENGTH);
    EXPECT_RANGE_REPORT(wide->encode_gid32(&value, 1, 0, 0xFFFF, 0, GLOBAL, symbol("LL"), NO_LENGTH),
                        "Mask = 0x1ffff Illegal xyz = 0x1ffff\n");
    EXPECT_THROW(m_converter->decode_gid32(0), std::out_of_range);
    EXPECT_INTERNAL_ERROR(m_converter->decode_gid32(0xFFFFFFFF), "value != GID32::VALUE_INVALID");
    EXPECT_INTERNAL_ERROR(m_converter->decode_gid32(0xFFFFC000), "xyz_index != GID32_BITS::XYZ_INDEX_INVALID");
    EXPECT_INTERNAL_ERROR(m_converter->decode_gid32(0x7FFFE000), "xyzt_index != GID32_BITS::XYZT_INDEX_INVALID");
}

}  // namespace
}  // namespace TESTING
