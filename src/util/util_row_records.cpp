#include "util/util_row_records.h"

#include <algorithm>
#include <memory>

#include "util/util_error.h"

namespace UTIL {
namespace {

using namespace ROW_WIRE;

/// A varint has seven bits to a byte, the lowest first; the eighth says that more follow.
constexpr int VARINT_BITS = 7;
constexpr uint8_t VARINT_CONTINUES = 0x80;

/// The field number in `tag`, or 0 unless it has that wire type and is at most `last_field`.
constexpr int get_field(uint8_t tag, WIRE_TYPE wire_type, int last_field) {
    const int field = tag >> WIRE_TYPE_BITS;
    return field <= last_field && tag == make_tag(field, wire_type) ? field : 0;
}

/// `get_field` of every tag, looked up as one step.
constexpr std::array<uint8_t, 256> make_field_table(WIRE_TYPE wire_type, int last_field) {
    std::array<uint8_t, 256> fields{};
    for (int tag = 0; tag < 256; ++tag) fields[tag] = get_field(static_cast<uint8_t>(tag), wire_type, last_field);
    return fields;
}

/// The list of each tag that may open a row, and the field of each that may open one of its fields.
constexpr std::array<uint8_t, 256> ROW_LISTS = make_field_table(LENGTH_DELIMITED, UINT8_MAX >> WIRE_TYPE_BITS);
constexpr std::array<uint8_t, 256> ROW_FIELDS = make_field_table(VARINT, ROW::MAX_FIELDS);

/// Reads the varint at `next` and moves `next` past it. Without `IS_READABLE` it reads nothing from `end` on. With it,
/// the `MAX_VARINT_BYTES` from `next` on must be readable, whether or not they belong to the row, so that no byte
/// needs a check of its own; a varint may then take `next` past `end`.
template <bool IS_READABLE>
bool read_varint(const uint8_t*& next, const uint8_t* end, uint64_t& result) {
    uint64_t value = 0;
    for (int shift = 0; shift < MAX_VARINT_BYTES * VARINT_BITS && (IS_READABLE || next != end); shift += VARINT_BITS) {
        const uint8_t byte = *next++;
        value |= static_cast<uint64_t>(byte & ~VARINT_CONTINUES) << shift;
        if (byte < VARINT_CONTINUES) {
            result = value;
            return true;
        }
    }
    return false;
}

template <bool IS_READABLE>
bool read_plain_fields(const uint8_t* next, const uint8_t* end, ROW& row) {
    unsigned long present = 0;
    while (next < end) {
        const int field = ROW_FIELDS[*next++];
        if (field == 0 || !read_varint<IS_READABLE>(next, end, row.m_values[field])) return false;
        present |= 1UL << field;
    }
    row.m_present = present;
    // Past the end if the last varint runs over it.
    return next == end;
}

/// Counts on each list's rows standing together in the plain form; where they do not, it reports too few.
void announce_rows(absl::string_view bytes, int n_lists, ROW_EXPECTER expect) {
    size_t next = 0;
    for (int list = 1; list <= n_lists; ++list) {
        const auto tag = static_cast<char>(make_tag(list, LENGTH_DELIMITED));
        size_t n_rows = 0;
        for (; next + ROW_HEADER_BYTES <= bytes.size() && bytes[next] == tag; ++n_rows) {
            next += ROW_HEADER_BYTES + static_cast<uint8_t>(bytes[next + 1]);
        }
        expect(list, n_rows, true);
    }
}

/// Rows are handed over in batches of up to this many.
constexpr size_t BATCH_ROWS = 32;

/// Rows that start this far from the end of the bytes at hand lie within them, and leave room to read any varint of
/// theirs without checks.
constexpr ptrdiff_t ROOMY_ROW_BYTES = MAX_ROW_BYTES + MAX_VARINT_BYTES;

/// Reads the row at `start` into `row` if it has the plain form that protobuf writes, and returns its length; 0 if it
/// has not. `end` is that of the bytes at hand, which with `IS_ROOMY` lies `ROOMY_ROW_BYTES` or more after `start`.
template <bool IS_ROOMY>
size_t read_plain_row(const uint8_t* start, const uint8_t* end, int n_lists, ROW& row) {
    if (!IS_ROOMY && end - start < static_cast<ptrdiff_t>(ROW_HEADER_BYTES)) return 0;
    const size_t size = ROW_HEADER_BYTES + start[1];
    row.m_list = ROW_LISTS[start[0]];
    if (row.m_list == 0 || row.m_list > n_lists || size > MAX_ROW_BYTES) return 0;
    if (!IS_ROOMY && size > static_cast<size_t>(end - start)) return 0;
    row.m_values = {};
    const uint8_t* fields = start + ROW_HEADER_BYTES;
    const uint8_t* row_end = start + size;
    const bool is_read = IS_ROOMY || end - row_end >= MAX_VARINT_BYTES ? read_plain_fields<true>(fields, row_end, row)
                                                                       : read_plain_fields<false>(fields, row_end, row);
    return is_read ? size : 0;
}

/// Visits rows for as long as they have the plain form, and returns what is left.
absl::string_view visit_plain_rows(absl::string_view bytes, int n_lists, ROW_BATCH_VISITOR visit) {
    const auto* next = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint8_t* end = next + bytes.size();
    const uint8_t* roomy_end = end - std::min(ROOMY_ROW_BYTES, end - next);
    const auto read_row = [&](ROW& row) {
        return next < roomy_end ? read_plain_row<true>(next, end, n_lists, row)
                                : read_plain_row<false>(next, end, n_lists, row);
    };
    std::array<ROW, BATCH_ROWS> batch;
    ROW* row = batch.data();
    for (size_t size = 0; (size = read_row(*row)) != 0; next += size) {
        if (++row == batch.data() + batch.size()) {
            visit(batch);
            row = batch.data();
        }
    }
    if (row != batch.data()) visit({batch.data(), static_cast<size_t>(row - batch.data())});
    return bytes.substr(next - reinterpret_cast<const uint8_t*>(bytes.data()));
}

/// Visits the rows of a binary record as its pieces arrive. Only a row that the end of a piece cuts is copied, and
/// whatever follows the first row that is not plain, which protobuf then judges.
class PIECEWISE_ROWS {
public:
    PIECEWISE_ROWS(int n_lists, ROW_BATCH_VISITOR visit, absl::FunctionRef<bool(absl::string_view)> visit_message)
        : m_n_lists(n_lists), m_visit(visit), m_visit_message(visit_message) {}

    bool add(absl::string_view piece, size_t n_after) {
        if (!m_is_plain) {
            m_rest.append(piece.data(), piece.size());
        } else {
            visit_rows(piece);
        }
        if (n_after > 0) return true;
        return m_rest.empty() || m_visit_message(m_rest);
    }

private:
    void visit_rows(absl::string_view piece) {
        if (!m_rest.empty()) piece = complete_cut_row(piece);
        if (!m_rest.empty()) return;
        const absl::string_view left = visit_plain_rows(piece, m_n_lists, m_visit);
        m_rest.assign(left.data(), left.size());
    }

    /// Visits the cut row and what follows it in the first bytes of `piece`, and returns the rest of `piece`; nothing
    /// if the row is still cut, or is not plain.
    absl::string_view complete_cut_row(absl::string_view piece) {
        const size_t n_taken = std::min(piece.size(), MAX_ROW_BYTES);
        m_rest.append(piece.data(), n_taken);
        const absl::string_view left = visit_plain_rows(m_rest, m_n_lists, m_visit);
        if (left.size() <= n_taken) {
            piece.remove_prefix(n_taken - left.size());
            m_rest.clear();
            return piece;
        }
        // A plain row is never longer, so what is left is either still cut or not plain.
        m_is_plain = left.size() < MAX_ROW_BYTES;
        m_rest.erase(0, m_rest.size() - left.size());
        if (!m_is_plain) m_rest.append(piece.data() + n_taken, piece.size() - n_taken);
        return {};
    }

    const int m_n_lists;
    const ROW_BATCH_VISITOR m_visit;
    const absl::FunctionRef<bool(absl::string_view)> m_visit_message;
    bool m_is_plain = true;
    // The bytes that are not visited yet: a cut row, or once a row is not plain, all from there on.
    std::string m_rest;
};

}  // namespace

bool read_row_batches(RECORD_INPUT* input, const MESSAGE& type, int format, ROW_BATCH_VISITOR visit,
                      std::optional<ROW_EXPECTER> expect) {
    const int n_lists = type.GetDescriptor()->field_count();
    // Text, and whatever binary is not plain, is left to protobuf to judge and to put into the plain form.
    const auto visit_message = [&](absl::FunctionRef<bool(MESSAGE*)> parse) {
        const std::unique_ptr<MESSAGE> message(type.New());
        if (!parse(message.get())) return false;
        message->DiscardUnknownFields();
        return visit_plain_rows(message->SerializePartialAsString(), n_lists, visit).empty();
    };
    if (!util_is_binary(format)) {
        return visit_message([&](MESSAGE* message) { return util_read_message(input, message, format); });
    }
    const auto visit_binary = [&](absl::string_view bytes) {
        return visit_message([&](MESSAGE* message) { return util_merge_binary(bytes, message); });
    };
    PIECEWISE_ROWS rows(n_lists, visit, visit_binary);
    bool is_first = true;
    return util_read_binary_record_pieces(input, [&](absl::string_view piece, size_t n_after) {
        if (is_first && expect && n_after == 0) {
            announce_rows(piece, n_lists, *expect);
        } else if (is_first && expect) {
            for (int list = 1; list <= n_lists; ++list)
                (*expect)(list, (piece.size() + n_after) / ROW_HEADER_BYTES, false);
        }
        is_first = false;
        return rows.add(piece, n_after);
    });
}

void ROW_WRITER::reserve(size_t n_rows) {
    m_bytes.reserve(std::min(n_rows * MAX_ROW_BYTES, MAX_RECORD_BYTES));
}

void ROW_WRITER::flush_pending() {
    m_bytes.append(reinterpret_cast<const char*>(m_pending.data()), m_n_pending);
    m_n_pending = 0;
}

bool ROW_WRITER::end_record() {
    flush_pending();
    bool written = false;
    if (util_is_binary(m_format)) {
        written = util_is_readable_binary_size(m_bytes.size()) && util_write_record(m_bytes, m_output);
    } else {
        const std::unique_ptr<MESSAGE> message(m_type.New());
        written = message->ParsePartialFromString(m_bytes) && util_write_message(*message, m_output, m_format);
    }
    m_bytes.clear();
    return written;
}

}  // namespace UTIL
