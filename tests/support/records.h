#pragma once

#include <memory>
#include <sstream>
#include <string>

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include "util/util_protobuf.h"

namespace TESTING {

constexpr int BINARY = UTIL::ISERIALIZABLE::PB_BIN;
constexpr int FORMATS[] = {BINARY, UTIL::ISERIALIZABLE::PB_TXT};

/// The message that a text in protobuf's text format describes.
template <class MESSAGE>
MESSAGE parsed(const std::string& text) {
    MESSAGE message;
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &message)) << text;
    return message;
}

/// That message as a binary record.
template <class MESSAGE>
std::string record(const std::string& text) {
    std::ostringstream out;
    util_write_records(out, [&](auto* output) { return util_write_delimited(parsed<MESSAGE>(text), output); });
    return out.str();
}

inline std::string written(UTIL::ISERIALIZABLE& object, int format = BINARY) {
    std::ostringstream out;
    EXPECT_TRUE(object.write(out, format));
    return out.str();
}

inline bool read_into(UTIL::ISERIALIZABLE& object, const std::string& bytes, int format = BINARY) {
    std::istringstream in(bytes);
    return object.read(in, format);
}

/// Whether `write` reports success on a stream that is full after so many bytes.
inline bool writes_within(UTIL::ISERIALIZABLE& object, size_t capacity) {
    struct BUFFER : std::streambuf {
        explicit BUFFER(std::string& space) { setp(space.data(), space.data() + space.size()); }
    };
    std::string space(capacity, '\0');
    BUFFER buffer(space);
    std::ostream out(&buffer);
    return object.write(out, BINARY);
}

/// What `value` writes to a stream in that print mode.
template <class T>
std::string printed_in(int mode, const T& value) {
    std::ostringstream out;
    const std::unique_ptr<UTIL::IINDENT> indent(util_create_indent(out));
    indent->set_print_mode(mode);
    out << value;
    return out.str();
}

}  // namespace TESTING
