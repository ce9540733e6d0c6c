#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <absl/functional/function_ref.h>
#include <absl/types/span.h>
#include <google/protobuf/io/coded_stream.h>

#include "util/util_protobuf.h"

/// The bulk of a translate database lies in messages of one shape: every field is a list of rows, and a row is a
/// message of a few unsigned numbers. These read and write such records without making an object of each row.
/// Lists and a row's fields are numbered from 1 without gaps. `type` is any message of the record's type.

namespace UTIL {

struct ROW {
    static constexpr int MAX_FIELDS = 4;

    /// By field number; an absent field is 0. A field of 32 bits is the low half of its value.
    std::array<uint64_t, MAX_FIELDS + 1> m_values{};
    std::bitset<MAX_FIELDS + 1> m_present;
    /// The field number of the list that the row belongs to.
    int m_list = 0;
};

/// Rows come in batches, so that the call costs little beside the rows that it hands over.
using ROW_BATCH_VISITOR = absl::FunctionRef<void(absl::Span<const ROW> rows)>;

/// Told, before the rows, how many rows of a list there are, to make room for them: exactly, or for a record that is
/// not at hand whole, at most.
using ROW_EXPECTER = absl::FunctionRef<void(int list, size_t n_rows, bool is_exact)>;

/// Visits the rows of the next record, those of each list in order. Accepts exactly what `util_read_message` does.
/// A long record is read in pieces and never held whole. `expect`, if there is one, may be told nothing, for text;
/// without one, no time goes into counting rows.
bool read_row_batches(RECORD_INPUT* input, const MESSAGE& type, int format, ROW_BATCH_VISITOR visit,
                      std::optional<ROW_EXPECTER> expect);

/// The same with `visit(row)` for each row, which the compiler can inline into the loop over a batch.
template <class VISIT>
bool read_rows(RECORD_INPUT* input, const MESSAGE& type, int format, VISIT visit,
               std::optional<ROW_EXPECTER> expect = std::nullopt) {
    const auto visit_batch = [&](absl::Span<const ROW> rows) {
        for (const ROW& row : rows) visit(row);
    };
    return read_row_batches(input, type, format, visit_batch, expect);
}

/// What the reader and the writer of rows know of the wire format.
namespace ROW_WIRE {

/// In the wire format a field is a tag, which holds its number and one of these, and then its value.
enum WIRE_TYPE { VARINT = 0, LENGTH_DELIMITED = 2 };
constexpr int WIRE_TYPE_BITS = 3;
constexpr int MAX_VARINT_BYTES = 10;

/// A row's tag and its length, which are short enough for one byte each.
constexpr size_t ROW_HEADER_BYTES = 2;
constexpr size_t MAX_ROW_BYTES = ROW_HEADER_BYTES + size_t{ROW::MAX_FIELDS} * (1 + MAX_VARINT_BYTES);

constexpr uint8_t make_tag(int field, WIRE_TYPE wire_type) {
    return static_cast<uint8_t>(field << WIRE_TYPE_BITS | wire_type);
}

}  // namespace ROW_WIRE

/// Gives the same bytes as `util_write_message`, provided that the lists are filled one after the other.
class ROW_WRITER {
public:
    ROW_WRITER(RECORD_OUTPUT* output, const MESSAGE& type, int format)
        : m_output(output), m_type(type), m_format(format) {}

    void reserve(size_t n_rows);
    /// Adds a row whose first fields have these values, and whose others are absent. There is one for each number of
    /// fields, so that the loop over them unrolls; it is inline, as it runs for each of millions of rows.
    template <size_t N_FIELDS>
    void add(int list, const uint64_t (&values)[N_FIELDS]) {
        using namespace ROW_WIRE;
        static_assert(N_FIELDS <= ROW::MAX_FIELDS);
        if (m_pending.size() - m_n_pending < MAX_ROW_BYTES) flush_pending();
        uint8_t* row = m_pending.data() + m_n_pending;
        uint8_t* end = row + ROW_HEADER_BYTES;
        for (size_t field = 0; field < N_FIELDS; ++field) {
            *end++ = make_tag(static_cast<int>(field) + 1, VARINT);
            end = google::protobuf::io::CodedOutputStream::WriteVarint64ToArray(values[field], end);
        }
        const size_t size = end - row;
        row[0] = make_tag(list, LENGTH_DELIMITED);
        row[1] = static_cast<uint8_t>(size - ROW_HEADER_BYTES);
        m_n_pending += size;
    }
    /// Writes the rows that were added since the last call as one record.
    bool end_record();

private:
    /// Rows are encoded into a small buffer first, which saves an append to `m_bytes` for each.
    static constexpr size_t PENDING_BYTES = 4096;

    void flush_pending();

    RECORD_OUTPUT* m_output;
    const MESSAGE& m_type;
    int m_format;
    std::string m_bytes;
    std::array<uint8_t, PENDING_BYTES> m_pending;
    size_t m_n_pending = 0;
};

}  // namespace UTIL
