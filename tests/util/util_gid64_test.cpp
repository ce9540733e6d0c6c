/*
 * Checks how a GID is packed into 64 bits and unpacked again, and how the grid and type list
 * behind it are stored. A converter works with the types of the builder that made it, so a type
 * added later serves converters that already exist. The value holds the cell index in its top 30
 * bits, the type index in the next 17 and i in the low 17.
 */
#include "support/gid_map.h"
#include "support/stores.h"

namespace TESTING {
namespace {

// The base fixture is constructed first, so m_builder exists when the converter is made from it.
// The numbers below rest on its grid of 2 by 3 by 4 and its types H4 (index 0) and LL (index 1).
class Gid64 : public GID_MAP_TEST {
protected:
    const std::unique_ptr<UTIL::IGID_CONVERTER> m_converter{m_builder->create_converter()};
    const UTIL::SYM m_h = symbol("H");
    uint64_t m_value = 0;
};

TEST_F(Gid64, TheBuilderAddsTypesAndItsConvertersOnlyUseThem) {
    m_converter->set(1, 0, 2, 0x1FFFF, PB::GID_TYPE::RE, symbol("LAB"), NO_LENGTH);
    // The type is not listed yet, so its index is -1, reported as 0xffffffff because it does not
    // fit 17 bits.
    EXPECT_THROW(m_converter->get_gid_type(), std::out_of_range);
    EXPECT_RANGE_REPORT(m_converter->get_gid64(), "Mask = 0x1ffff Illegal t = 0xffffffff\n");

    // LAB_RE becomes the third type, hence t = 2. Cells count z fastest, then y, then x: (1 * 3 +
    // 0) * 4 + 2 = 14.
    const uint64_t key = 2 << 17 | 0x1FFFF;
    m_builder->encode_gid64(&m_value, 1, 0, 2, 0x1FFFF, PB::GID_TYPE::RE, symbol("LAB"), NO_LENGTH);
    EXPECT_EQ(m_value, uint64_t{14} << 34 | key);
    EXPECT_EQ(m_converter->get_gid64(), m_value);
    EXPECT_EQ(&m_converter->get_gid_type(), &m_builder->get_gid_types()->get_gid_type(2));
    EXPECT_EQ(m_converter->get_k(m_value), key);

    m_converter->compose_gid64(&m_value, 0, 2, 1, key);
    EXPECT_TRUE(m_converter->decode_gid64(m_value));
    EXPECT_EQ(printed(*m_converter), "LAB_RE:X0Y2Z1I131071");
}

TEST_F(Gid64, RefusesPartsThatDoNotFit) {
    // The out_of_range cases each go one past the end: x 2, y 3, z 4, cell 24 of 0..23, and type 2
    // of 0..1.
    EXPECT_THROW(m_builder->encode_gid64(&m_value, 2, 0, 0, 0, GLOBAL, m_h, 4), std::out_of_range);
    EXPECT_THROW(m_converter->encode_gid64(&m_value, 0, 3, 0, 0, GLOBAL, m_h, 4), std::out_of_range);
    EXPECT_THROW(m_converter->compose_gid64(&m_value, 0, 0, 4, 0), std::out_of_range);
    EXPECT_THROW(m_converter->decode_gid64(uint64_t{24} << 34), std::out_of_range);
    EXPECT_THROW(m_converter->decode_gid64(2 << 17), std::out_of_range);
    // H5 is not listed and i needs an 18th bit; both are reported, not just the first.
    EXPECT_RANGE_REPORT(m_converter->encode_gid64(&m_value, 0, 0, 0, 0x20000, GLOBAL, m_h, 5),
                        "Mask = 0x1ffff Illegal t = 0xffffffff\nMask = 0x1ffff Illegal i = 0x20000\n");
    EXPECT_RANGE_REPORT(m_converter->compose_gid64(&m_value, 0, 0, 0, 0x400000000),
                        "Mask = 0x3ffffffff Illegal k = 0x400000000\n");
    // All ones is the invalid GID. One less still has all ones in the top 30 bits, so it gets past
    // that check and fails on the cell index.
    EXPECT_INTERNAL_ERROR(m_converter->decode_gid64(UINT64_MAX), "value != GID64::VALUE_INVALID");
    EXPECT_INTERNAL_ERROR(m_converter->decode_gid64(UINT64_MAX - 1), "xyz != GID64_BITS::XYZ_INDEX_INVALID");
}

TEST_F(Gid64, TakesEveryGridThatAGidCanHoldAndNoOther) {
    const auto reads = [](const std::string& dimensions) {
        return read_into(*util_create_gid64_builder(),
                         record<PB::GID_DIMENSION>(dimensions) + record<PB::GID_TYPES>(""));
    };
    // Fewer than 2^30 cells, for the last index is reserved for the invalid GID.
    m_builder->set_dimensions(65536, 8191, 2);
    EXPECT_EQ(printed(gid("H4:X65535Y8190Z1I1")), "H4:X65535Y8190Z1I1");

    // 8191 rows stay 131072 cells short of 2^30, and 8192 reach it exactly. 65536 * 65536 is 2^32,
    // which would wrap to 0 in 32 bits, and 65537 is refused as a single dimension although the
    // product is small.
    EXPECT_TRUE(reads("nx: 65536 ny: 8191 nz: 2"));
    EXPECT_FALSE(reads("nx: 65536 ny: 8192 nz: 2"));
    EXPECT_FALSE(reads("nx: 65536 ny: 8193 nz: 2"));
    EXPECT_FALSE(reads("nx: 65536 ny: 65536 nz: 1"));
    EXPECT_FALSE(reads("nx: 1 ny: 1 nz: 65537"));
    EXPECT_INTERNAL_ERROR(m_builder->set_dimensions(65537, 1, 1), "too large for a GID");
    EXPECT_INTERNAL_ERROR(util_create_gid64_builder()->set_dimensions(65536, 8192, 2), "too large for a GID");
}

TEST_F(Gid64, StoresItsGridAndTypesUnderExternalSymbols) {
    for (const int format : {PB_BIN, PB_TXT}) {
        const std::string bytes = written(*m_builder, format);
        EXPECT_EQ(bytes, record<PB::GID_DIMENSION>("nx: 2 ny: 3 nz: 4", format) +
                             record<PB::GID_TYPES>("num_gid_type: 2", format) +
                             record<PB::GID_TYPE>("gclass: GLOBAL name { value: 1 } length: 4", format) +
                             record<PB::GID_TYPE>("gclass: GLOBAL name { value: 2 } length: -1", format));

        // This symbol file has a table of its own, so names can match only through the external
        // numbers 1 and 2.
        UTIL::SYMBOL_FILE symbols;
        symbols.set_internal(util_get_symbol_tables().add_table());
        ASSERT_TRUE(read_into(symbols, written(m_symbols)));
        const auto reader = util_create_gid64_builder();
        reader->set_symbol_file(&symbols);
        // One reader takes every proper prefix, so the checks after the loop also show that no
        // failed read left a grid behind.
        for (size_t size = 0; size < bytes.size(); ++size) {
            EXPECT_FALSE(read_into(*reader, bytes.substr(0, size), format)) << size;
        }
        uint32_t nx = 0, ny = 0, nz = 0;
        EXPECT_INTERNAL_ERROR(reader->get_dimensions(&nx, &ny, &nz), "m_nx > 0");
        EXPECT_THROW(written(*reader), std::out_of_range);

        const auto copy = util_create_gid64_builder();
        copy->set_symbol_file(&symbols);
        ASSERT_TRUE(read_into(*copy, bytes, format));
        copy->get_dimensions(&nx, &ny, &nz);
        EXPECT_EQ(std::tuple(nx, ny, nz), std::tuple(2, 3, 4));
        EXPECT_EQ(printed(*copy), printed(*m_builder));

        // A type that is listed twice, or an RE type with a length.
        const std::string types = record<PB::GID_DIMENSION>("nx: 2 ny: 3 nz: 4", format) +
                                  record<PB::GID_TYPES>("num_gid_type: 2", format) +
                                  record<PB::GID_TYPE>("gclass: GLOBAL name { value: 1 } length: 4", format);
        for (const char* second :
             {"gclass: GLOBAL name { value: 1 } length: 4", "gclass: RE name { value: 1 } length: 4"}) {
            const auto damaged = util_create_gid64_builder();
            damaged->set_symbol_file(&symbols);
            EXPECT_FALSE(read_into(*damaged, types + record<PB::GID_TYPE>(second, format), format)) << second;
        }
    }
    expect_failed_writes_reported(*m_builder);
}

}  // namespace
}  // namespace TESTING
