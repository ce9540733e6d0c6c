#include "util/util_mux_descriptions.h"

#include <iostream>

#include <absl/container/flat_hash_map.h>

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

class MUX_DESCRIPTIONS final : public IMUX_DESCRIPTIONS_BUILDER {
public:
    int get_n_mux_descriptions() const override { return static_cast<int>(m_descriptions.size()); }
    const IMUX_DESCRIPTION& get_mux_description(int index) const override { return m_descriptions.at(index); }
    const PB::MUX_DESCRIPTIONS& get_pb() const override { return m_pb_mux_descriptions; }
    MUX_INDEX get_mux_index(SYM module_name) const override {
        return find_or(m_indexes, module_name, MUX_INDEX_INVALID);
    }

    void set(PB::MUX_DESCRIPTIONS descriptions) override;
    void set_symbol_file(SYMBOL_FILE* symbol_file) override {
        TRN_CHECK_NULL(m_symbol_file);
        m_symbol_file = symbol_file;
    }

    bool read(RECORD_INPUT* input, int format) override;
    bool read(std::istream& in, int format) override {
        return util_read_records(in, [&](RECORD_INPUT* input) { return read(input, format); });
    }
    bool write(std::ostream& out, int format) override {
        return util_write_message(m_pb_mux_descriptions, out, format);
    }

private:
    SYMBOL_FILE* m_symbol_file = nullptr;
    PB::MUX_DESCRIPTIONS m_pb_mux_descriptions;
    std::vector<MUX_DESCRIPTION> m_descriptions;
    absl::flat_hash_map<SYM, MUX_INDEX> m_indexes;
};

void MUX_DESCRIPTIONS::set(PB::MUX_DESCRIPTIONS descriptions) {
    TRN_CHECK_NOT_NULL(m_symbol_file);
    TRN_CHECK_NOT_NULL(m_symbol_file->get_internal_const());
    m_pb_mux_descriptions = std::move(descriptions);
    m_descriptions.clear();
    m_indexes.clear();
    for (const PB::MUX_DESCRIPTION& message : m_pb_mux_descriptions.mux_descriptions()) {
        const auto index = static_cast<MUX_INDEX>(m_descriptions.size());
        m_descriptions.emplace_back(index, &message);
        const SYM name = m_symbol_file->get_internal_const()->lookup(message.name());
        if (name.is_known()) m_indexes.try_emplace(name, index);
    }
}

bool MUX_DESCRIPTIONS::read(RECORD_INPUT* input, int format) {
    TRN_CHECK(m_pb_mux_descriptions.mux_descriptions_size() == 0);
    PB::MUX_DESCRIPTIONS descriptions;
    if (!util_read_message(input, &descriptions, format)) return false;
    set(std::move(descriptions));
    return true;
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

std::unique_ptr<UTIL::IMUX_DESCRIPTIONS_BUILDER> util_create_mux_descriptions() {
    return std::make_unique<UTIL::MUX_DESCRIPTIONS>();
}
