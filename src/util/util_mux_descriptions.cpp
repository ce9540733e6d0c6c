#include "util/util_mux_descriptions.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

#include <absl/container/flat_hash_map.h>
#include <absl/container/node_hash_map.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/text_format.h>

#include "util/util_error.h"
#include "util/util_indent.h"
#include "util/util_maps.h"

namespace UTIL {
namespace {

class MUX_DESCRIPTION final : public IMUX_DESCRIPTION {
public:
    MUX_DESCRIPTION(MUX_INDEX index, const PB::MUX_DESCRIPTION* message);

    MUX_INDEX get_index() const override { return m_index; }
    const PB::MUX_DESCRIPTION* get_pb() const override { return m_message; }
    uint32_t get_port_type(PORT_INDEX port) const override { return find_or(m_port_types, port, P_NONE); }
    PORT_INDEX get_output_port(PORT_INDEX input_port) const override {
        return find_or(m_input_to_output, input_port, PORT_INDEX_INVALID);
    }
    const std::vector<uint32_t>& get_n_ipaths_per_output() const override { return m_n_ipaths_per_output; }
    uint32_t get_output_number(uint32_t ipath_index) const override { return m_output_numbers.at(ipath_index); }

private:
    MUX_INDEX m_index;
    const PB::MUX_DESCRIPTION* m_message;
    absl::flat_hash_map<PORT_INDEX, PORT_TYPE> m_port_types;
    absl::flat_hash_map<PORT_INDEX, PORT_INDEX> m_input_to_output;
    std::vector<uint32_t> m_n_ipaths_per_output;
    std::vector<uint32_t> m_output_numbers;
};

MUX_DESCRIPTION::MUX_DESCRIPTION(MUX_INDEX index, const PB::MUX_DESCRIPTION* message)
    : m_index(index), m_message(message) {
    absl::flat_hash_map<PORT_INDEX, uint32_t> numbers;
    for (const PB::MUX_DESCRIPTION_IPATH& path : message->mux_ipaths()) {
        const auto in = static_cast<PORT_INDEX>(path.in());
        const auto out = static_cast<PORT_INDEX>(path.out());
        m_input_to_output.try_emplace(in, out);
        m_port_types.try_emplace(in, P_INPUT);
        if (m_port_types.try_emplace(out, P_OUTPUT).first->second == P_INPUT) {
            std::cout << "WARNING: Mux Description: " << message->name() << " uses port " << out
                      << " as input and output" << std::endl;
        }
        const uint32_t number = numbers.try_emplace(out, static_cast<uint32_t>(numbers.size())).first->second;
        m_n_ipaths_per_output.resize(numbers.size());
        ++m_n_ipaths_per_output[number];
        m_output_numbers.push_back(number);
    }
}

// The record of all descriptions is their records as single entries one after another, in binary and in text alike.
std::string entry_bytes(const PB::MUX_DESCRIPTION& mux, int format) {
    PB::MUX_DESCRIPTIONS one;
    *one.add_mux_descriptions() = mux;
    if (util_is_binary(format)) return one.SerializePartialAsString();
    std::string text;
    google::protobuf::TextFormat::PrintToString(one, &text);
    return text;
}

class MUX_DESCRIPTIONS final : public IMUX_DESCRIPTIONS_BUILDER {
public:
    int get_n_mux_descriptions() const override { return static_cast<int>(m_size); }
    const IMUX_DESCRIPTION& get_mux_description(int index) const override;
    const PB::MUX_DESCRIPTIONS& get_pb() const override;
    MUX_INDEX get_mux_index(SYM module_name) const override {
        return find_or(m_indexes, module_name, MUX_INDEX_INVALID);
    }

    void set(PB::MUX_DESCRIPTIONS descriptions) override;
    void set_by_index(MUX_DESCRIPTION_MAP descriptions) override;
    void set_symbol_file(SYMBOL_FILE* symbol_file) override {
        TRN_CHECK_NULL(m_symbol_file);
        m_symbol_file = symbol_file;
    }

    bool read(RECORD_INPUT* input, int format) override;
    bool read(std::istream& in, int format) override {
        return util_read_records(in, [&](RECORD_INPUT* input) { return read(input, format); });
    }
    bool write(std::ostream& out, int format) override {
        return util_write_records(out, [&](RECORD_OUTPUT* output) { return write(output, format); });
    }
    void for_each(absl::FunctionRef<void(const PB::MUX_DESCRIPTION&)> visit) const override;

private:
    bool write(RECORD_OUTPUT* output, int format) const;

    SYMBOL_FILE* m_symbol_file = nullptr;
    MUX_DESCRIPTION_MAP m_known;
    // One past the highest index.
    size_t m_size = 0;
    // Those of `m_known`, in index order.
    std::vector<MUX_DESCRIPTION> m_descriptions;
    absl::flat_hash_map<SYM, MUX_INDEX> m_indexes;
    // The unknown muxes and the whole message, made when first asked for.
    mutable absl::node_hash_map<MUX_INDEX, MUX_DESCRIPTION> m_unknown;
    mutable std::unique_ptr<PB::MUX_DESCRIPTIONS> m_pb_mux_descriptions;
};

const IMUX_DESCRIPTION& MUX_DESCRIPTIONS::get_mux_description(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_size) throw std::out_of_range("get_mux_description");
    const auto mux_index = static_cast<MUX_INDEX>(index);
    const auto found =
        std::lower_bound(m_descriptions.begin(), m_descriptions.end(), mux_index,
                         [](const MUX_DESCRIPTION& mux, MUX_INDEX wanted) { return mux.get_index() < wanted; });
    if (found != m_descriptions.end() && found->get_index() == mux_index) return *found;
    return m_unknown.try_emplace(mux_index, mux_index, &util_unknown_mux()).first->second;
}

const PB::MUX_DESCRIPTIONS& MUX_DESCRIPTIONS::get_pb() const {
    if (m_pb_mux_descriptions == nullptr) {
        m_pb_mux_descriptions = std::make_unique<PB::MUX_DESCRIPTIONS>();
        for_each([&](const PB::MUX_DESCRIPTION& mux) { *m_pb_mux_descriptions->add_mux_descriptions() = mux; });
    }
    return *m_pb_mux_descriptions;
}

void MUX_DESCRIPTIONS::set(PB::MUX_DESCRIPTIONS descriptions) {
    MUX_DESCRIPTION_MAP known;
    const std::string unknown = util_unknown_mux().SerializePartialAsString();
    const int n = descriptions.mux_descriptions_size();
    for (int i = 0; i < n; ++i) {
        PB::MUX_DESCRIPTION& mux = *descriptions.mutable_mux_descriptions(i);
        // The last one stays, as it counts the descriptions.
        if (i + 1 == n || mux.SerializePartialAsString() != unknown) {
            known.emplace(static_cast<MUX_INDEX>(i), std::move(mux));
        }
    }
    set_by_index(std::move(known));
}

void MUX_DESCRIPTIONS::set_by_index(MUX_DESCRIPTION_MAP descriptions) {
    TRN_CHECK_NOT_NULL(m_symbol_file);
    TRN_CHECK_NOT_NULL(m_symbol_file->get_internal_const());
    const SYMBOL_TABLE& table = *m_symbol_file->get_internal_const();
    m_known = std::move(descriptions);
    m_size = m_known.empty() ? 0 : static_cast<size_t>(m_known.rbegin()->first) + 1;
    m_descriptions.clear();
    m_indexes.clear();
    m_unknown.clear();
    m_pb_mux_descriptions.reset();
    MUX_INDEX first_unknown = MUX_INDEX_INVALID;
    MUX_INDEX next = 0;
    for (const auto& [index, message] : m_known) {
        if (index != next && first_unknown == MUX_INDEX_INVALID) first_unknown = next;
        next = index + 1;
        m_descriptions.emplace_back(index, &message);
        const SYM name = table.lookup(message.name());
        if (name.is_known()) m_indexes.try_emplace(name, index);
    }
    if (const SYM name = table.lookup(util_unknown_mux().name());
        name.is_known() && first_unknown != MUX_INDEX_INVALID) {
        MUX_INDEX& index = m_indexes.try_emplace(name, first_unknown).first->second;
        index = std::min(index, first_unknown);
    }
}

bool MUX_DESCRIPTIONS::read(RECORD_INPUT* input, int format) {
    TRN_CHECK_TEXT(m_size == 0, "m_pb_mux_descriptions.mux_descriptions_size() == 0");
    PB::MUX_DESCRIPTIONS descriptions;
    if (!util_read_message(input, &descriptions, format)) return false;
    set(std::move(descriptions));
    return true;
}

void MUX_DESCRIPTIONS::for_each(absl::FunctionRef<void(const PB::MUX_DESCRIPTION&)> visit) const {
    size_t next = 0;
    for (const auto& [index, message] : m_known) {
        for (; next < index; ++next) visit(util_unknown_mux());
        visit(message);
        next = static_cast<size_t>(index) + 1;
    }
}

// Writes what one message of all descriptions would write, without making it.
bool MUX_DESCRIPTIONS::write(RECORD_OUTPUT* output, int format) const {
    const std::string unknown = entry_bytes(util_unknown_mux(), format);
    std::vector<std::string> known;
    known.reserve(m_known.size());
    size_t size = (m_size - m_known.size()) * unknown.size();
    for (const auto& entry : m_known) size += known.emplace_back(entry_bytes(entry.second, format)).size();
    // Nobody could read it back.
    if (util_is_binary(format) ? !util_is_readable_binary_size(size) : size > INT32_MAX) return false;

    google::protobuf::io::CodedOutputStream coded(output);
    coded.WriteVarint32(static_cast<uint32_t>(size));
    auto next_known = known.begin();
    for_each([&](const PB::MUX_DESCRIPTION& mux) {
        coded.WriteString(&mux == &util_unknown_mux() ? unknown : *next_known++);
    });
    return !coded.HadError();
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const IMUX_DESCRIPTIONS& descriptions) {
    out << "MUX_DESCRIPTIONS (" << descriptions.get_n_mux_descriptions() << ") ";
    if (util_get_print_mode(out) < PRINT_DETAILED) return out << "{}";

    const BLOCK block(out);
    int index = 0;
    for (const PB::MUX_DESCRIPTION& description : descriptions.get_pb().mux_descriptions()) {
        out << '[' << index++ << "] { name=" << description.name() << ", ";
        SEPARATOR comma(", ");
        for (const PB::MUX_DESCRIPTION_IPATH& path : description.mux_ipaths()) {
            out << comma << '(' << path.in() << ',' << path.out() << ')';
        }
        out << "}\n";
    }
    return out;
}

}  // namespace UTIL

const PB::MUX_DESCRIPTION& util_unknown_mux() {
    static const PB::MUX_DESCRIPTION* const unknown = [] {
        auto* mux = new PB::MUX_DESCRIPTION;
        mux->set_is_template(false);
        mux->set_name("<UNKNOWN_MUX>");
        return mux;
    }();
    return *unknown;
}

std::unique_ptr<UTIL::IMUX_DESCRIPTIONS_BUILDER> util_create_mux_descriptions() {
    return std::make_unique<UTIL::MUX_DESCRIPTIONS>();
}
