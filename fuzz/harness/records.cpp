/*
 * Cuts a stream of length-prefixed records into strings and joins strings into such a stream
 * again. The lengths are not kept: util_write_record works from the record as it then is, so a
 * caller may change a record's size freely.
 */
#include "harness/records.h"

#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include "util/util_protobuf.h"

namespace HARNESS {

RECORDS split_records(const std::string& stream) {
    google::protobuf::io::ArrayInputStream input(stream.data(), static_cast<int>(stream.size()));
    RECORDS records;
    const auto keep = [&](absl::string_view bytes) {
        records.emplace_back(bytes);
        return true;
    };
    while (util_read_record(&input, keep)) continue;
    return records;
}

std::string join_records(const RECORDS& records) {
    std::string stream;
    google::protobuf::io::StringOutputStream output(&stream);
    for (const std::string& record : records) util_write_record(record, &output);
    return stream;
}

}  // namespace HARNESS
