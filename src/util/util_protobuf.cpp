#include "util/util_protobuf.h"

#include <algorithm>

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

/// What became of the records that a buffer held.
struct BUFFERED_RECORDS {
    size_t n_read = 0;
    /// Whether the record after them was refused. If not, it does not lie whole in the buffer, or the stream ended.
    bool is_refused = false;
};

// Nearly every record lies whole in what the stream has buffered, and is parsed there without a coded stream around
// it, whose making and ending would cost more than a small record. The stream goes on after the last record read,
// or after the length of a record that is refused, as it does after a coded stream.
BUFFERED_RECORDS read_buffered_records(UTIL::RECORD_INPUT* input, bool is_binary, size_t count,
                                       absl::FunctionRef<bool(absl::string_view)> parse) {
    BUFFERED_RECORDS records;
    const void* buffer = nullptr;
    int buffered = 0;
    if (!input->Next(&buffer, &buffered)) return records;
    io::CodedInputStream in_buffer(static_cast<const uint8_t*>(buffer), buffered);
    int n_used = 0;
    int size = 0;
    while (records.n_read < count && in_buffer.ReadVarintSizeAsInt(&size) &&
           size <= buffered - in_buffer.CurrentPosition()) {
        const int start = in_buffer.CurrentPosition();
        records.is_refused = (is_binary && !is_readable_binary_record(static_cast<size_t>(start) + size)) ||
                             !parse({static_cast<const char*>(buffer) + start, static_cast<size_t>(size)});
        if (records.is_refused) {
            n_used = start;
            break;
        }
        in_buffer.Skip(size);
        n_used = in_buffer.CurrentPosition();
        ++records.n_read;
    }
    input->BackUp(buffered - n_used);
    return records;
}

bool read_record_across_buffers(UTIL::RECORD_INPUT* input, bool is_binary,
                                absl::FunctionRef<bool(absl::string_view)> parse) {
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

size_t read_records(UTIL::RECORD_INPUT* input, bool is_binary, size_t count,
                    absl::FunctionRef<bool(absl::string_view)> parse) {
    size_t n_read = 0;
    while (n_read < count) {
        const BUFFERED_RECORDS buffered = read_buffered_records(input, is_binary, count - n_read, parse);
        n_read += buffered.n_read;
        if (buffered.is_refused) break;
        if (n_read < count) {
            if (!read_record_across_buffers(input, is_binary, parse)) break;
            ++n_read;
        }
    }
    return n_read;
}

bool read_record(UTIL::RECORD_INPUT* input, bool is_binary, absl::FunctionRef<bool(absl::string_view)> parse) {
    return read_records(input, is_binary, 1, parse) == 1;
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

size_t util_read_binary_records(UTIL::RECORD_INPUT* input, size_t count,
                                absl::FunctionRef<bool(absl::string_view)> parse) {
    return read_records(input, true, count, parse);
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
    const BUFFERED_RECORDS buffered = read_buffered_records(
        input, true, 1, [&](absl::string_view bytes) { return util_merge_binary(bytes, message); });
    if (buffered.n_read == 1) return true;
    if (buffered.is_refused) return false;
    // A record that the buffer does not hold whole, such as a large symbol table, is parsed as the stream brings it,
    // rather than copied together first.
    io::CodedInputStream coded(input);
    int size = 0;
    if (!coded.ReadVarintSizeAsInt(&size)) return false;
    if (!is_readable_binary_record(coded.CurrentPosition() + static_cast<size_t>(size))) return false;
    coded.PushLimit(size);
    // A stream that ends before the limit leaves bytes to it.
    return message->MergePartialFromCodedStream(&coded) && coded.ConsumedEntireMessage() &&
           coded.BytesUntilLimit() == 0;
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
