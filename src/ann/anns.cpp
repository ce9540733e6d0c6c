/*
 * Reads, writes and completeness-checks one annotation type's records, kind by kind in the fixed
 * order of `for_each_kind`. The `ann_*` functions at the end choose by type and go through `ANNS`,
 * which makes the record store on first access. Reading turns the symbol file's external numbers
 * into internal symbols. Writing does the reverse, either on a copy of each record or, after a
 * call without a stream, on the records themselves, with `m_external` telling which form they are
 * in.
 */
#include "ann/anns.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include <absl/strings/str_format.h>

#include "ann/annss.h"
#include "util/util_error.h"

namespace {

template <class RECORD, class ACTION>
bool all_records(const std::vector<RECORD>& records, ACTION action) {
    return std::all_of(records.begin(), records.end(), action);
}

// Unmade records are passed too, as empty ones, so that each record keeps its place in the written
// sequence.
template <class RECORD, class ACTION>
bool all_records(const SPARSE_RECORDS<RECORD>& records, ACTION action) {
    return records.all_of(action);
}

/// Calls `action(&record)` for every record that may hold something, in the order of their indexes.
template <class RECORD, class ACTION>
void each_made_record(std::vector<RECORD>& records, ACTION action) {
    for (auto& record : records) action(&record);
}

// Skips unmade records: they stand for the shared default instance, which is constant and can't be
// converted in place.
template <class RECORD, class ACTION>
void each_made_record(SPARSE_RECORDS<RECORD>& records, ACTION action) {
    records.for_each_made(action);
}

/// The number of records read, which is `count` unless one is missing or does not read.
template <class RECORDS>
size_t read_records(UTIL::RECORD_INPUT* input, int format, const UTIL::SYMBOL_FILE& symbols, size_t count,
                    RECORDS& records) {
    const bool merges = format == UTIL::ISERIALIZABLE::PB_BIN;
    // Its symbols are converted on their own: those of the record that it goes into are internal already.
    typename RECORDS::value_type incoming;
    // Shared by both ways of reading: `take_incoming` stores at this index but doesn't advance it.
    size_t index = 0;
    const auto take_incoming = [&] {
        if (index >= records.size()) records.resize(index + 1);
        // The size has grown by now, but indexing a sparse store would make the record. Three nets
        // of which only the second holds something thus give size 3 and one record in memory.
        if (merges && incoming.ByteSizeLong() == 0) return;
        symbols.message_external_to_internal(&incoming);
        auto& record = records[index];
        // Merging appends repeated fields and overwrites the single fields that are set. Into an
        // empty record a swap gives the same result without copying.
        if (merges && record.ByteSizeLong() != 0) {
            record.MergeFrom(incoming);
        } else {
            record.Swap(&incoming);
        }
        // After a swap this holds the record's former contents, which must not leak into the next
        // one parsed.
        incoming.Clear();
    };
    if (merges) {
        // Nearly every record of a net is empty, and there is nothing to parse in it.
        return util_read_binary_records(input, count, [&](absl::string_view bytes) {
            if (!bytes.empty() && !util_merge_binary(bytes, &incoming)) return false;
            take_incoming();
            ++index;
            return true;
        });
    }
    for (; index < count; ++index) {
        if (!util_read_message(input, &incoming, format)) return index;
        take_incoming();
    }
    return count;
}

template <class RECORDS>
bool write_external_copies(UTIL::RECORD_OUTPUT* output, int format, UTIL::SYMBOL_FILE& symbols,
                           const RECORDS& records) {
    // One message serves for all records, since the assignment replaces its whole contents. The
    // stored records keep their internal symbols.
    typename RECORDS::value_type outgoing;
    return all_records(records, [&](const auto& record) {
        outgoing = record;
        symbols.message_internal_to_external(&outgoing);
        return util_write_message(outgoing, output, format);
    });
}

template <class RECORDS>
bool write_as_they_are(UTIL::RECORD_OUTPUT* output, int format, const RECORDS& records) {
    return all_records(records, [&](const auto& record) { return util_write_message(record, output, format); });
}

}  // namespace

// Starts with the trusted counts, while `read` and `has_all_records` go by `get_bounds`. Where the
// trusted count is lower, records are added only as they are read: from 0 trusted and 5 expected,
// a text read that fails at index 2 leaves 2, and the set counts as incomplete.
template <class F, class M, class I, class P, class N, class G>
ANNS_TEMPLATE<F, M, I, P, N, G>::ANNS_TEMPLATE(ANNSS* annss) : m_annss(annss) {
    for_each_kind(annss->get_trusted_bounds(), [](auto& records, int count, const char* /*kind*/) {
        records.resize(count);
        return true;
    });
}

template <class F, class M, class I, class P, class N, class G>
template <class CONVERT>
void ANNS_TEMPLATE<F, M, I, P, N, G>::convert_records(CONVERT convert) {
    for_each_kind(m_annss->get_bounds(), [&](auto& records, size_t /*count*/, const char* /*kind*/) {
        each_made_record(records, convert);
        return true;
    });
}

template <class F, class M, class I, class P, class N, class G>
bool ANNS_TEMPLATE<F, M, I, P, N, G>::has_all_records() {
    return for_each_kind(m_annss->get_bounds(), [](const auto& records, size_t count, const char* /*kind*/) {
        return records.size() == count;
    });
}

template <class F, class M, class I, class P, class N, class G>
bool ANNS_TEMPLATE<F, M, I, P, N, G>::write(std::ostream* out, int format) {
    if (!has_all_records()) return false;
    UTIL::SYMBOL_FILE& symbols = m_annss->get_symbol_file();
    if (out == nullptr) {
        // Converts only on the first such call; a second would take external numbers for symbols.
        if (!std::exchange(m_external, true)) {
            convert_records([&](auto* record) { symbols.message_internal_to_external(record); });
        }
        return true;
    }

    const bool is_written = util_write_records(*out, [&](UTIL::RECORD_OUTPUT* output) {
        return for_each_kind(m_annss->get_bounds(), [&](const auto& records, size_t /*count*/, const char* /*kind*/) {
            return m_external ? write_as_they_are(output, format, records)
                              : write_external_copies(output, format, symbols, records);
        });
    });
    // Runs even if writing failed, so the records are back in internal form whatever the result.
    if (std::exchange(m_external, false)) {
        convert_records([&](auto* record) { symbols.message_external_to_internal(record); });
    }
    return is_written;
}

template <class F, class M, class I, class P, class N, class G>
bool ANNS_TEMPLATE<F, M, I, P, N, G>::read(UTIL::RECORD_INPUT* input, int format) {
    return for_each_kind(m_annss->get_bounds(), [&](auto& records, size_t count, const char* kind) {
        const size_t n_read = read_records(input, format, m_annss->get_symbol_file(), count, records);
        if (n_read == count) return true;
        std::cout << absl::StrFormat(
                         "The %s records hold %d of the %d %s that the header counts: the file ends "
                         "there, or the next record does not read",
                         F::descriptor()->name(), n_read, count, kind)
                  << std::endl;
        return false;
    });
}

// The member templates are defined in this source file, so another combination of record types
// needs its own instantiation here.
template class ANNS_TEMPLATE<PB::ZORD, PB::ZORD_MODULE, PB::ZORD_INSTANCE, PB::ZORD_APORT, PB::ZORD_NET,
                             PB::ZORD_GRAPH>;
template class ANNS_TEMPLATE<PB::VEK, PB::VEK_MODULE, PB::VEK_INSTANCE, PB::VEK_APORT, PB::VEK_NET, PB::VEK_GRAPH>;

IANNSS* ANNS::get_annss() const {
    return m_annss;
}

// Call this before the records are first asked for: an existing store is kept, along with its type
// and the set it was made for.
void ANNS::set(PB::ANNS_TYPE type, ANNSS* annss) {
    m_type = type;
    m_annss = annss;
}

// The cast is unchecked and relies on the callers having compared `m_type` first.
template <class STORE>
STORE& ANNS::get_store() {
    if (!m_store) m_store = std::make_unique<STORE>(m_annss);
    return static_cast<STORE&>(*m_store);
}

ANNS_ZORD& ANNS::get_zord() {
    TRN_CHECK_NOT_NULL(m_annss);
    TRN_CHECK(m_type == PB::ANNS::ZORD);
    return get_store<ANNS_ZORD>();
}

ANNS_VEK& ANNS::get_vek() {
    TRN_CHECK_NOT_NULL(m_annss);
    TRN_CHECK(m_type == PB::ANNS::VEK);
    return get_store<ANNS_VEK>();
}

bool ann_read_anns(UTIL::RECORD_INPUT* input, ANNS& anns, int format) {
    if (anns.get_type() == PB::ANNS::ZORD) return anns.get_zord().read(input, format);
    return anns.get_type() == PB::ANNS::VEK && anns.get_vek().read(input, format);
}

// Asking makes the store if there is none yet, so an unread entry is judged by the trusted counts
// it starts with.
bool ann_has_all_records(ANNS& anns) {
    if (anns.get_type() == PB::ANNS::ZORD) return anns.get_zord().has_all_records();
    return anns.get_type() != PB::ANNS::VEK || anns.get_vek().has_all_records();
}

bool ann_write_anns(std::ostream* out, ANNS& anns, int format) {
    if (anns.get_type() == PB::ANNS::ZORD) return anns.get_zord().write(out, format);
    return anns.get_type() == PB::ANNS::VEK && anns.get_vek().write(out, format);
}
