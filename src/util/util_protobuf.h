#pragma once

#include <istream>
#include <ostream>
#include <string>

#include <absl/functional/function_ref.h>
#include <absl/strings/string_view.h>
#include <google/protobuf/io/zero_copy_stream.h>
#include <google/protobuf/message.h>

#include <trnvek/util_streams.h>

/// Every stored object is a sequence of records: a length as a varint, then a message in binary or in text form.
/// A format that is neither is an internal error.

namespace UTIL {

using MESSAGE = google::protobuf::Message;
using RECORD_INPUT = google::protobuf::io::ZeroCopyInputStream;
using RECORD_OUTPUT = google::protobuf::io::ZeroCopyOutputStream;

/// A binary record, its length prefix included, may not exceed the first, and reading one beyond the second gives a
/// warning. A record beyond the first is not written either, as it could not be read back.
constexpr size_t MAX_RECORD_BYTES = 0x1FF00000;
constexpr size_t LARGE_RECORD_BYTES = 524288000;

}  // namespace UTIL

bool util_is_binary(int format);

/// Whether a binary record of a message this long, with its length prefix, is within the limit.
bool util_is_readable_binary_size(size_t message_bytes);

/// Runs `read` on the stream's records. The buffer reads ahead, so objects that follow each other share one call.
bool util_read_records(std::istream& in, absl::FunctionRef<bool(UTIL::RECORD_INPUT*)> read);

/// Runs `write` and flushes all it wrote. False if `write` says so or the stream failed at any point.
bool util_write_records(std::ostream& out, absl::FunctionRef<bool(UTIL::RECORD_OUTPUT*)> write);

/// False if the record is cut short or does not parse. A binary record is merged into `message` and may lack required
/// fields; a text record replaces it and may not.
bool util_read_message(UTIL::RECORD_INPUT* input, UTIL::MESSAGE* message, int format);

/// Required fields are not checked. A failure that `output` still buffers shows in `util_write_records`.
bool util_write_message(const UTIL::MESSAGE& message, UTIL::RECORD_OUTPUT* output, int format);

/// Writes one record and flushes it.
bool util_write_message(const UTIL::MESSAGE& message, std::ostream& out, int format);

/// The binary halves of the two.
bool util_read_delimited(UTIL::RECORD_INPUT* input, UTIL::MESSAGE* message);
bool util_write_delimited(const UTIL::MESSAGE& message, UTIL::RECORD_OUTPUT* output);

/// The framing alone: hands the bytes of the next record to `parse`, which must not keep them. The binary one first
/// holds the length prefix against the limits, and refuses a record beyond the first before reading any of it.
bool util_read_record(UTIL::RECORD_INPUT* input, absl::FunctionRef<bool(absl::string_view)> parse);
bool util_read_binary_record(UTIL::RECORD_INPUT* input, absl::FunctionRef<bool(absl::string_view)> parse);
/// The same without a copy of a long record: hands it to `parse` in the pieces that the stream buffers, in order, each
/// with the number of bytes that follow it. A record that lies in the buffer already comes whole, and an empty one as
/// one empty piece. A record that is cut short fails only once the pieces before the cut have been parsed.
bool util_read_binary_record_pieces(UTIL::RECORD_INPUT* input,
                                    absl::FunctionRef<bool(absl::string_view piece, size_t n_after)> parse);
/// Reads up to `count` binary records one after the other, as so many calls of `util_read_binary_record` would, and
/// returns how many it read before the first that is missing, refused or not parsed. The records that one buffer of
/// the stream holds cost little more than their parse.
size_t util_read_binary_records(UTIL::RECORD_INPUT* input, size_t count,
                                absl::FunctionRef<bool(absl::string_view)> parse);
bool util_write_record(absl::string_view bytes, UTIL::RECORD_OUTPUT* output);

/// Parses the bytes of one binary record, as `util_read_delimited` does, without the warning.
bool util_merge_binary(absl::string_view bytes, UTIL::MESSAGE* message);
