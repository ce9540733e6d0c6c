#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/text_format.h>

#include "support/expectations.h"
#include "util/util_indent.h"
#include "util/util_protobuf.h"

namespace TESTING {

constexpr int PB_BIN = UTIL::ISERIALIZABLE::PB_BIN;
constexpr int PB_TXT = UTIL::ISERIALIZABLE::PB_TXT;

/// The message that a text in protobuf's text format describes.
template <class MESSAGE>
MESSAGE parsed(const std::string& text) {
    MESSAGE message;
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &message)) << text;
    return message;
}

/// The record that protobuf itself makes of a message, which is given in text form.
template <class MESSAGE>
std::string record(const std::string& text, int format = PB_BIN) {
    const auto message = parsed<MESSAGE>(text);
    std::ostringstream out;
    util_write_records(out, [&](UTIL::RECORD_OUTPUT* output) { return util_write_message(message, output, format); });
    return out.str();
}

/// The records of a stream, each without the length in front of it.
inline std::vector<std::string> records_of(const std::string& stream) {
    google::protobuf::io::ArrayInputStream bytes(stream.data(), static_cast<int>(stream.size()));
    google::protobuf::io::CodedInputStream in(&bytes);
    std::vector<std::string> records;
    uint32_t size = 0;
    while (in.ReadVarint32(&size)) {
        EXPECT_TRUE(in.ReadString(&records.emplace_back(), static_cast<int>(size)));
    }
    return records;
}

inline std::string stream_of(const std::vector<std::string>& records) {
    std::string stream;
    {
        google::protobuf::io::StringOutputStream bytes(&stream);
        google::protobuf::io::CodedOutputStream out(&bytes);
        for (const std::string& record : records) {
            out.WriteVarint32(static_cast<uint32_t>(record.size()));
            out.WriteString(record);
        }
    }
    return stream;
}

inline std::string written(UTIL::ISERIALIZABLE& store, int format = PB_BIN) {
    std::ostringstream out;
    EXPECT_TRUE(store.write(out, format));
    return out.str();
}

inline bool read_into(UTIL::ISERIALIZABLE& store, const std::string& bytes, int format = PB_BIN) {
    std::istringstream in(bytes);
    return store.read(in, format);
}

/// Takes `room` bytes, and fails at the next.
class FAILING_STREAM : public std::ostream {
public:
    explicit FAILING_STREAM(size_t room) : std::ostream(nullptr), m_buffer(room) { rdbuf(&m_buffer); }

private:
    struct FIXED_BUFFER : std::streambuf {
        explicit FIXED_BUFFER(size_t size) : bytes(size) { setp(bytes.data(), bytes.data() + size); }
        std::vector<char> bytes;
    } m_buffer;
};

/// Expects `write` to return false wherever its stream runs out of room, and to be none the worse for it.
inline void expect_failed_writes_reported(UTIL::ISERIALIZABLE& store, int format = PB_BIN) {
    const std::string whole = written(store, format);
    for (size_t room = 0; room < whole.size(); ++room) {
        FAILING_STREAM out(room);
        EXPECT_FALSE(store.write(out, format)) << room;
    }
    EXPECT_EQ(written(store, format), whole);
}

template <class T>
std::string printed_in_mode(const T& value, int mode) {
    std::ostringstream out;
    {
        UTIL::INDENT indent(out);
        indent.set_print_mode(mode);
        out << value;
    }
    return out.str();
}

}  // namespace TESTING
