/*
 * Holds the plain fields of a GID and turns them into text and back, in the form "H4:X1Y2Z3I4".
 * The stream operators of GID64 work through one shared converter: output decodes the GID into it
 * and prints its fields, while input parses into it and then asks it for the matching GID. Both
 * overwrite its fields, and both need a live builder that has registered it. Parsing also needs a
 * current symbol file, because the type is read by name.
 */
#include "util/util_gid_converter.h"

#include <array>
#include <iostream>
#include <string>

#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>

#include "util/util_error.h"
#include "util/util_gid_type.h"

namespace UTIL {
namespace {

GID_TYPE get_type(const IGID_CONVERTER& converter) {
    return {converter.get_gclass(), converter.get_name(), converter.get_length()};
}

bool report_malformed(std::istream& in, const std::string& message) {
    std::cout << message << std::endl;
    in.setstate(std::ios::failbit);
    return false;
}

// False, with the stream's failbit set, at the end of the input, or after a report on a malformed text.
bool parse_gid(std::istream& in, IGID_CONVERTER& converter) {
    in >> std::ws;
    // This test and the next keep read_gid_type from meeting an empty text, for which it would
    // throw instead of setting the failbit.
    if (in.peek() == std::istream::traits_type::eof()) {
        in.setstate(std::ios::failbit);
        return false;
    }
    if (in.peek() == ':') return report_malformed(in, "missing GID type");
    const GID_TYPE type = read_gid_type(in, ':');
    // The type's text ends before the colon without consuming it. At the end of the input the
    // stream is no longer good, so "H4" alone is reported here.
    if (!in.good() || in.peek() != ':') return report_malformed(in, "missing :");
    in.get();

    const std::string expected = "XYZI";
    std::string letters;
    std::array<uint32_t, 4> numbers{};
    for (uint32_t& number : numbers) {
        char letter = 0;
        // After a failed read the later letters are not collected: "XA1" leaves just "X", which is
        // reported with "?" for the other three.
        if (in >> letter) letters += letter;
        in >> number;
    }
    // A text that merely stops too soon, such as "X1Y2", gets the shorter report below. Reaching
    // the end right after the last number is no failure.
    const bool ends_early = in.eof() && absl::StartsWith(expected, letters);
    if (letters != expected && !ends_early) {
        letters.resize(expected.size(), '?');
        return report_malformed(in, absl::StrFormat("xchar = %cychar = %czchar = %cichar = %cmissing x, y, z or i",
                                                    letters[0], letters[1], letters[2], letters[3]));
    }
    if (in.fail()) return report_malformed(in, "stream not good");

    const auto [x, y, z, i] = numbers;
    // Reached only when the whole text has parsed, so a malformed one leaves the converter as it
    // was.
    converter.set(x, y, z, i, type.get_gclass(), type.get_name(), type.get_length());
    return true;
}

}  // namespace

BOUND_GID_CONVERTER* s_current_gid_converter = nullptr;

bool BASE_GID_CONVERTER::is_valid() const {
    // The length is left out, since a type without one is valid too.
    return m_x != INVALID && m_y != INVALID && m_z != INVALID && m_i != INVALID &&
           m_gclass != ::PB::GID_TYPE::INVALID && m_name.is_known();
}

bool BASE_GID_CONVERTER::equals(const IGID_CONVERTER& other) const {
    return m_x == other.get_x() && m_y == other.get_y() && m_z == other.get_z() && m_i == other.get_i() &&
           get_type(*this) == get_type(other);
}

void BASE_GID_CONVERTER::set(uint32_t x, uint32_t y, uint32_t z, uint32_t i, GCLASS gclass, SYM name, int length) {
    m_x = x;
    m_y = y;
    m_z = z;
    m_i = i;
    m_gclass = gclass;
    m_name = name;
    m_length = length;
}

bool BASE_GID_CONVERTER::decode_gid32(uint32_t) {
    TRN_FAIL("false");
}

uint32_t BASE_GID_CONVERTER::get_gid32() const {
    TRN_FAIL("false");
}

void BASE_GID_CONVERTER::encode_gid32(uint32_t* value, uint32_t, uint32_t, uint32_t, uint32_t, GCLASS, SYM, int) const {
    *value = GID32::VALUE_INVALID;
}

bool BASE_GID_CONVERTER::decode_gid64(uint64_t) {
    TRN_FAIL("false");
}

uint64_t BASE_GID_CONVERTER::get_gid64() const {
    TRN_FAIL("false");
}

void BASE_GID_CONVERTER::encode_gid64(uint64_t*, uint32_t, uint32_t, uint32_t, uint32_t, GCLASS, SYM, int) const {
    TRN_FAIL("false");
}

uint64_t BASE_GID_CONVERTER::get_k(uint64_t) const {
    TRN_FAIL("false");
}

void BASE_GID_CONVERTER::compose_gid64(uint64_t*, uint32_t, uint32_t, uint32_t, uint64_t) const {
    TRN_FAIL("false");
}

const IGID_TYPE& BASE_GID_CONVERTER::get_gid_type() const {
    TRN_FAIL("false");
}

std::ostream& operator<<(std::ostream& out, const IGID_CONVERTER& converter) {
    // Not through the stream, whose base or locale would make a text that does not parse.
    return out << get_type(converter)
               << absl::StrCat(":X", converter.get_x(), "Y", converter.get_y(), "Z", converter.get_z(), "I",
                               converter.get_i());
}

std::istream& operator>>(std::istream& in, IGID_CONVERTER& converter) {
    parse_gid(in, converter);
    return in;
}

std::ostream& operator<<(std::ostream& out, const GID64& gid) {
    TRN_CHECK_NOT_NULL(s_current_gid_converter);
    // Comes before decoding, which treats the invalid value as an internal error.
    if (!gid.is_valid()) return out << "GID_INVALID";
    s_current_gid_converter->decode_gid64(gid.get_value());
    return out << *s_current_gid_converter;
}

std::istream& operator>>(std::istream& in, GID64& gid) {
    TRN_CHECK_NOT_NULL(s_current_gid_converter);
    // Resets the fields but not the link to the builder, which find_gid64 needs.
    s_current_gid_converter->clear();
    gid = parse_gid(in, *s_current_gid_converter) ? s_current_gid_converter->find_gid64() : GID64();
    // Also covers a well-formed text whose type, cell or i the builder does not have.
    if (!gid.is_valid()) in.setstate(std::ios::failbit);
    return in;
}

}  // namespace UTIL
