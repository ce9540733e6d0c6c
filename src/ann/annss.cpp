/*
 * Keeps the records of each annotation type together and reads, writes and compares them as one
 * set. A file is a symbol table, then a header with the bounds and the types, then the records of
 * the types in map order. Reading stops at the first part that fails. Writing converts the records
 * to external symbol numbers and back in two passes around the output, so the order of its calls
 * matters.
 */
#include "ann/annss.h"

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>

#include <absl/strings/str_format.h>

#include "util/util_error.h"
#include "util/util_symbol.h"

namespace {

bool fail_to_read(const char* what) {
    std::cout << "FAILED to read " << what << std::endl;
    return false;
}

std::string describe(const PB::ANNSS_BOUNDS& bounds) {
    return absl::StrFormat("%d modules, %d instances, %d ports and %d nets", bounds.n_modules(), bounds.n_instances(),
                           bounds.n_ports(), bounds.n_nets());
}

bool is_negative(const PB::ANNSS_BOUNDS& bounds) {
    return std::min({bounds.n_modules(), bounds.n_instances(), bounds.n_ports(), bounds.n_nets()}) < 0;
}

void limit(PB::ANNSS_BOUNDS& bounds, const PB::ANNSS_BOUNDS& most) {
    bounds.set_n_modules(std::min(bounds.n_modules(), most.n_modules()));
    bounds.set_n_instances(std::min(bounds.n_instances(), most.n_instances()));
    bounds.set_n_ports(std::min(bounds.n_ports(), most.n_ports()));
    bounds.set_n_nets(std::min(bounds.n_nets(), most.n_nets()));
}

}  // namespace

void ANNSS::add_type(PB::ANNS_TYPE type) {
    TRN_CHECK(!has_type(type));
    m_annotations[type].set(type, this);
}

ANNS& ANNSS::get(PB::ANNS_TYPE type) {
    TRN_CHECK(has_type(type));
    return m_annotations[type];
}

bool ANNSS::read(std::istream& in, int format) {
    if (m_symbols.get_internal() == nullptr) m_symbols.set_internal(util_get_symbol_tables().add_table());
    return util_read_records(in, [&](UTIL::RECORD_INPUT* input) { return read_pb(input, format); });
}

bool ANNSS::read_pb(UTIL::RECORD_INPUT* input, int format) {
    if (!m_symbols.read_pb(input, format)) return fail_to_read("ANNSS symbol table");

    PB::ANNSS header;
    // A negative count is refused here, before take_header can put it into the bounds.
    if (!util_read_message(input, &header, format) || is_negative(header.bounds())) return fail_to_read("PB::ANNSS");
    if (!take_header(header)) return fail_to_read("PB::ANNS");

    // The loop covers types that were added before the read as well as those of the header, so the
    // stream must have records for both.
    for (auto& [type, anns] : m_annotations) {
        if (!ann_read_anns(input, anns, format)) return fail_to_read("PB::ANNS");
        // The records of a complete type bear out the header's counts. If the set was created for
        // 0 modules and the header counts 1000, the trusted count is 0 for the first type and 1000
        // for the second.
        m_trusted_bounds = m_bounds;
    }
    return true;
}

bool ANNSS::take_header(const PB::ANNSS& header) {
    // Records that are there already keep their number, so those of another graph have nowhere to go.
    const auto has_records = [](const auto& entry) { return entry.second.has_records(); };
    if (!ann_bounds_equal(header.bounds(), m_bounds) &&
        std::any_of(m_annotations.begin(), m_annotations.end(), has_records)) {
        std::cout << "The header counts " << describe(header.bounds()) << ", but the set holds records for "
                  << describe(m_bounds) << " already" << std::endl;
        return false;
    }

    m_bounds = header.bounds();
    // This can only lower the counts: 4 trusted modules stay 4 if the header counts 1000, and
    // become 2 if it counts 2.
    limit(m_trusted_bounds, m_bounds);
    for (const PB::ANNS& entry : header.annotations()) m_annotations[entry.type()].set(entry.type(), this);
    return true;
}

bool ANNSS::write(std::ostream& out, int format) {
    const auto has_all_records = [](auto& entry) { return ann_has_all_records(entry.second); };
    // Nothing has been converted or written yet, so a refusal leaves the set as it was.
    if (!std::all_of(m_annotations.begin(), m_annotations.end(), has_all_records)) return false;
    if (m_annotations.empty() && m_symbols.get_internal_const() == nullptr) {
        m_symbols.set_internal(util_get_symbol_tables().add_table());
    }
    if (UTIL::SYMBOL_TABLE* table = m_symbols.get_internal()) table->init_name_fast();

    PB::ANNSS header;
    *header.mutable_bounds() = m_bounds;
    for (const auto& [type, anns] : m_annotations) header.add_annotations()->set_type(type);
    // The header holds no symbol, but this starts the list of names even if no record follows.
    m_symbols.message_internal_to_external(&header);

    // The symbol file goes first, but is complete only once every record is converted.
    // The first pass leaves the records in external numbers, and only the second turns them back.
    write_types(nullptr, format);
    if (m_symbols.write(out, format) && util_write_message(header, out, format)) return write_types(&out, format);
    // The records must be turned back even if the output failed. A null pointer would ask for the
    // first pass again, so this pass gets a stream without a buffer, which drops what is written
    // to it.
    std::ostream nowhere(nullptr);
    write_types(&nowhere, format);
    return false;
}

bool ANNSS::write_types(std::ostream* out, int format) {
    bool is_written = true;
    for (auto& [type, anns] : m_annotations) {
        // The call stands before the && so that it still happens after another type has failed. A
        // type left out would keep its external numbers.
        if (type != PB::ANNS::UNDEFINED) is_written = ann_write_anns(out, anns, format) && is_written;
    }
    return is_written;
}

bool ANNSS::equals(IANNSS& other) {
    std::ostringstream mine, theirs;
    // A set that cannot be written equals nothing, itself included.
    return write(mine, PB_TXT) && other.write(theirs, PB_TXT) && mine.str() == theirs.str();
}

std::unique_ptr<IANNSS> ann_create_annss(const PB::ANNSS_BOUNDS& bounds) {
    return std::make_unique<ANNSS>(bounds);
}

bool ann_bounds_equal(const PB::ANNSS_BOUNDS& a, const PB::ANNSS_BOUNDS& b) {
    return a.n_modules() == b.n_modules() && a.n_instances() == b.n_instances() && a.n_ports() == b.n_ports() &&
           a.n_nets() == b.n_nets();
}
