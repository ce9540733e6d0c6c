#include "util/util_protobuf.h"

#include <algorithm>
#include <optional>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl.h>
#include <google/protobuf/text_format.h>

#include "util/util_error.h"

namespace {

namespace io = google::protobuf::io;
using google::protobuf::TextFormat;
using UTIL::LARGE_RECORD_BYTES;
using UTIL::MAX_RECORD_BYTES;

constexpr int BUFFER_BYTES = 64 * 1024;

bool parse_text(absl::string_view bytes, UTIL::MESSAGE* message) {
    io::ArrayInputStream text(bytes.data(), static_cast<int>(bytes.size()));
    return TextFormat::Parse(&text, message);
}

// Judged by the length prefix alone, so that no byte of a record that is refused is read.
bool is_readable_binary_record(size_t record_bytes) {
    if (record_bytes > MAX_RECORD_BYTES) return false;
    if (record_bytes > LARGE_RECORD_BYTES) {
        TRN_WARN("A record of %u bytes is close to the limit of %u", record_bytes, MAX_RECORD_BYTES);
    }
    return true;
}

// Nearly every record lies whole in what the stream has buffered, and is parsed there without a coded stream around
// it, whose making and ending would cost more than a small record. Empty if the record does not lie there whole, and
// then the stream is as it was.
std::optional<bool> read_buffered_record(UTIL::RECORD_INPUT* input, bool is_binary,
                                         absl::FunctionRef<bool(absl::string_view)> parse) {
    const void* buffer = nullptr;
    int buffered = 0;
    if (!input->Next(&buffer, &buffered)) return std::nullopt;
    io::CodedInputStream prefix(static_cast<const uint8_t*>(buffer), buffered);
    int size = 0;
    if (!prefix.ReadVarintSizeAsInt(&size) || size > buffered - prefix.CurrentPosition()) {
        input->BackUp(buffered);
        return std::nullopt;
    }
    const int start = prefix.CurrentPosition();
    const bool is_read = (!is_binary || is_readable_binary_record(static_cast<size_t>(start) + size)) &&
                         parse({static_cast<const char*>(buffer) + start, static_cast<size_t>(size)});
    // A record that is refused leaves the stream just after its length, as the coded stream below does.
    input->BackUp(buffered - start - (is_read ? size : 0));
    return is_read;
}

bool read_record(UTIL::RECORD_INPUT* input, bool is_binary, absl::FunctionRef<bool(absl::string_view)> parse) {
    if (const std::optional<bool> is_read = read_buffered_record(input, is_binary, parse)) return *is_read;
    io::CodedInputStream coded(input);
    int size = 0;
    if (!coded.ReadVarintSizeAsInt(&size)) return false;
    if (is_binary && !is_readable_binary_record(coded.CurrentPosition() + static_cast<size_t>(size))) return false;

    const void* buffer = nullptr;
    int buffered = 0;
    coded.GetDirectBufferPointerInline(&buffer, &buffered);
    if (size <= buffered) {
        return parse({static_cast<const char*>(buffer), static_cast<size_t>(size)}) && coded.Skip(size);
    }
    // With no limit pushed, the string grows only as bytes arrive, whatever length the stream claims.
    std::string bytes;
    return coded.ReadString(&bytes, size) && parse(bytes);
}

}  // namespace

bool util_is_readable_binary_size(size_t message_bytes) {
    return message_bytes <= MAX_RECORD_BYTES &&
           io::CodedOutputStream::VarintSize32(static_cast<uint32_t>(message_bytes)) + message_bytes <=
               MAX_RECORD_BYTES;
}

bool util_is_binary(int format) {
    TRN_CHECK_TEXT(format == UTIL::ISERIALIZABLE::PB_BIN || format == UTIL::ISERIALIZABLE::PB_TXT, "Unknown Format");
    return format == UTIL::ISERIALIZABLE::PB_BIN;
}

bool util_merge_binary(absl::string_view bytes, UTIL::MESSAGE* message) {
    if (bytes.size() > MAX_RECORD_BYTES) return false;
    io::CodedInputStream coded(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    return message->MergePartialFromCodedStream(&coded) && coded.ConsumedEntireMessage();
}

bool util_read_records(std::istream& in, absl::FunctionRef<bool(UTIL::RECORD_INPUT*)> read) {
    io::IstreamInputStream input(&in, BUFFER_BYTES);
    return read(&input);
}

bool util_write_records(std::ostream& out, absl::FunctionRef<bool(UTIL::RECORD_OUTPUT*)> write) {
    // The buffer is emptied by a destructor, which an exception from the stream must not pass through.
    std::ostream quiet(out.rdbuf());
    quiet.setstate(out.rdstate());
    bool written = false;
    {
        io::OstreamOutputStream output(&quiet, BUFFER_BYTES);
        written = write(&output);
    }
    out.setstate(quiet.flush().rdstate());
    return written && !out.fail();
}

bool util_read_record(UTIL::RECORD_INPUT* input, absl::FunctionRef<bool(absl::string_view)> parse) {
    return read_record(input, false, parse);
}

bool util_read_binary_record(UTIL::RECORD_INPUT* input, absl::FunctionRef<bool(absl::string_view)> parse) {
    return read_record(input, true, parse);
}

bool util_read_binary_record_pieces(UTIL::RECORD_INPUT* input,
                                    absl::FunctionRef<bool(absl::string_view piece, size_t n_after)> parse) {
    io::CodedInputStream coded(input);
    int size = 0;
    if (!coded.ReadVarintSizeAsInt(&size)) return false;
    if (!is_readable_binary_record(coded.CurrentPosition() + static_cast<size_t>(size))) return false;
    auto n_after = static_cast<size_t>(size);
    do {
        const void* buffer = nullptr;
        int buffered = 0;
        if (n_after > 0 && !coded.GetDirectBufferPointer(&buffer, &buffered)) return false;
        const size_t n_piece = std::min(n_after, static_cast<size_t>(buffered));
        n_after -= n_piece;
        if (!parse({static_cast<const char*>(buffer), n_piece}, n_after)) return false;
        coded.Skip(static_cast<int>(n_piece));
    } while (n_after > 0);
    return true;
}

bool util_write_record(absl::string_view bytes, UTIL::RECORD_OUTPUT* output) {
    if (bytes.size() > INT32_MAX) return false;
    io::CodedOutputStream coded(output);
    coded.WriteVarint32(static_cast<uint32_t>(bytes.size()));
    coded.WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
    return !coded.HadError();
}

bool util_read_delimited(UTIL::RECORD_INPUT* input, UTIL::MESSAGE* message) {
    return util_read_binary_record(input, [&](absl::string_view bytes) { return util_merge_binary(bytes, message); });
}

bool util_write_delimited(const UTIL::MESSAGE& message, UTIL::RECORD_OUTPUT* output) {
    const size_t size = message.ByteSizeLong();
    // Nobody could read it back.
    if (!util_is_readable_binary_size(size)) return false;
    io::CodedOutputStream coded(output);
    coded.WriteVarint32(static_cast<uint32_t>(size));
    message.SerializeWithCachedSizes(&coded);
    return !coded.HadError();
}

bool util_read_message(UTIL::RECORD_INPUT* input, UTIL::MESSAGE* message, int format) {
    if (util_is_binary(format)) return util_read_delimited(input, message);
    return util_read_record(input, [&](absl::string_view bytes) { return parse_text(bytes, message); });
}

bool util_write_message(const UTIL::MESSAGE& message, UTIL::RECORD_OUTPUT* output, int format) {
    if (util_is_binary(format)) return util_write_delimited(message, output);
    std::string text;
    return TextFormat::PrintToString(message, &text) && util_write_record(text, output);
}

bool util_write_message(const UTIL::MESSAGE& message, std::ostream& out, int format) {
    return util_write_records(out,
                              [&](UTIL::RECORD_OUTPUT* output) { return util_write_message(message, output, format); });
}
