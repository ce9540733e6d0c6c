#include "util/util_tlblocks.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <stdexcept>

#include <absl/container/flat_hash_map.h>

#include "util/util_error.h"
#include "util/util_hierarchy.h"
#include "util/util_hierarchy_path.h"
#include "util/util_indent.h"
#include "util/util_maps.h"
#include "util/util_range.h"
#include "util/util_tlblock.h"

namespace UTIL {
namespace {

class TLBLOCKS_BUILDER final : public ITLBLOCKS_BUILDER {
public:
    int get_n_tlblocks() const override {
        TRN_CHECK(m_seal);
        return static_cast<int>(m_tlblocks.size());
    }
    const ITLBLOCK& get_tlblock(int index) const override {
        TRN_CHECK(m_seal);
        return m_tlblocks.at(index);
    }
    int get_n_tlattributes() const override {
        TRN_CHECK(m_seal);
        return static_cast<int>(m_n_tlattributes);
    }
    const ITLATTRIBUTE* get_tlattribute(int index) const override;
    uint32_t get_tlblock_index(MODULE_INDEX module) const override { return m_module_to_tlblock_index.at(module); }
    const IHIERARCHY* get_hierarchy() const override { return m_hierarchy; }

    bool is_top_level(MODULE_INDEX module) const override { return get_module_data(module).m_top_level; }
    MUX_INDEX get_mux_index(MODULE_INDEX module) const override {
        const PB::TLBLOCKS_MODULE& record = get_module_data(module).m_pb_module;
        return record.has_mux_index() ? record.mux_index() : MUX_INDEX_INVALID;
    }
    std::vector<SUBPATH> get_subpaths(MODULE_INDEX module) const override;
    std::vector<PATH_SETTINGS> get_settings(MODULE_INDEX module) const override;
    NODE get_tlinstance_node(NODE node) const override;
    SYM get_uid(NODE tlinstance_node) const override { return m_node_to_uid.at(tlinstance_node); }
    ITLSPLITTER* create_splitter() const override;

    bool read(RECORD_INPUT* input, int format) override;
    bool read(std::istream& in, int format) override {
        return util_read_records(in, [&](RECORD_INPUT* input) { return read(input, format); });
    }
    bool write(std::ostream& out, int format) override;

    const MODULE_DATA& get_module_data(MODULE_INDEX module) const override;
    void set_hierarchy(const IHIERARCHY* hierarchy) override {
        TRN_CHECK(!m_seal);
        m_hierarchy = hierarchy;
    }
    void set_symbol_file(SYMBOL_FILE* symbol_file) override { m_symbol_file = symbol_file; }
    void add_mux_module(MODULE_INDEX module, MUX_INDEX mux) override;
    void add_uid(MODULE_INDEX module, NODE node, SYM uid) override;
    void seal() override;
    void add_subpath(MODULE_INDEX module, const SUBPATH& names) override;
    void add_settings(MODULE_INDEX module, uint32_t path_index, const PATH_SETTINGS& settings) override;

    /// The TL instance around the node, with its module as the payload; null if there is none.
    const IRANGE::SEGMENT* find_tlinstance(NODE node) const;
    void print(std::ostream& out) const;

private:
    bool add_record(const PB::TLBLOCKS_MODULE& record);
    /// Creates it if need be.
    PB::TLBLOCKS_MODULE& record_of(MODULE_INDEX module);
    /// Leaves the store unsealed if it tells of an error.
    ERROR try_seal();
    ERROR build_range(const std::vector<MODULE_INDEX>& block_modules);
    void build_tlblock(MODULE_INDEX module);

    const IHIERARCHY* m_hierarchy = nullptr;
    SYMBOL_FILE* m_symbol_file = nullptr;
    bool m_seal = false;
    const MODULE_DATA m_no_data{};
    std::map<MODULE_INDEX, MODULE_DATA> m_module_data;
    absl::flat_hash_map<NODE, SYM> m_node_to_uid;

    std::unique_ptr<IRANGE> m_tlrange;
    std::unique_ptr<MUX_OCCURENCES> m_muxes;
    std::vector<TLBLOCK> m_tlblocks;
    absl::flat_hash_map<MODULE_INDEX, uint32_t> m_module_to_tlblock_index;
    uint32_t m_n_tlattributes = 0;
};

class TLSPLITTER final : public ITLBLOCKS::ITLSPLITTER {
public:
    explicit TLSPLITTER(const TLBLOCKS_BUILDER* store) : m_store(store) {}

    bool set_node(NODE node) override {
        const IRANGE::SEGMENT* instance = m_store->find_tlinstance(node);
        TRN_CHECK_TEXT(instance != nullptr, "i != IRANGE::SEGMENT_INDEX_UNDEFINED");
        const ITLBLOCK& block = m_store->get_tlblock(static_cast<int>(m_store->get_tlblock_index(instance->m_payload)));
        m_attribute = &block.get_tlattribute(static_cast<int>(block.get_tlattribute_index(node - instance->m_start)));
        m_uid = m_store->get_uid(instance->m_start);
        m_node = node;
        return true;
    }
    NODE get_node() const override { return m_node; }
    const ITLBLOCKS* get_tlblocks() const override { return m_store; }
    SYM get_uid() const override { return m_uid; }
    const ITLATTRIBUTE* get_tlattribute() const override { return m_attribute; }
    const ISUBATTRIBUTES* get_subattributes() const override {
        return m_attribute != nullptr ? &m_attribute->get_subattributes() : nullptr;
    }

private:
    const TLBLOCKS_BUILDER* m_store;
    NODE m_node = INVALID_NODE;
    SYM m_uid;
    const ITLATTRIBUTE* m_attribute = nullptr;
};

template <class TO_SYMBOL>
SUBPATH to_subpath(const PB::TLBLOCKS_SUBPATH& message, TO_SYMBOL to_symbol) {
    SUBPATH names;
    for (const PB::SYMBOL& name : message.name()) names.push_back(to_symbol(name));
    return names;
}

template <class TO_SYMBOL>
PATH_SETTINGS to_settings(const PB::TLBLOCKS_SETTINGS& message, TO_SYMBOL to_symbol) {
    PATH_SETTINGS settings;
    for (const PB::TLBLOCKS_SETTING& setting : message.setting()) {
        settings.emplace_back(setting.subpath_index(), to_symbol(setting.value()));
    }
    return settings;
}

SYM as_internal(const PB::SYMBOL& symbol) {
    return SYM(symbol);
}

const ITLATTRIBUTE* TLBLOCKS_BUILDER::get_tlattribute(int index) const {
    if (index < 0 || index >= get_n_tlattributes()) throw std::out_of_range("no TL attribute with this index");
    const auto starts_by_then = [&](const TLBLOCK& block) {
        return block.get_first_tlblocks_index() <= static_cast<uint32_t>(index);
    };
    const TLBLOCK& block = *std::prev(std::partition_point(m_tlblocks.begin(), m_tlblocks.end(), starts_by_then));
    return &block.get_tlattribute(index - static_cast<int>(block.get_first_tlblocks_index()));
}

const ITLBLOCKS_BUILDER::MODULE_DATA& TLBLOCKS_BUILDER::get_module_data(MODULE_INDEX module) const {
    TRN_CHECK(m_seal);
    const auto found = m_module_data.find(module);
    return found != m_module_data.end() ? found->second : m_no_data;
}

std::vector<SUBPATH> TLBLOCKS_BUILDER::get_subpaths(MODULE_INDEX module) const {
    std::vector<SUBPATH> subpaths;
    for (const PB::TLBLOCKS_SUBPATH& subpath : get_module_data(module).m_pb_module.subpaths()) {
        subpaths.push_back(to_subpath(subpath, as_internal));
    }
    return subpaths;
}

std::vector<PATH_SETTINGS> TLBLOCKS_BUILDER::get_settings(MODULE_INDEX module) const {
    const PB::TLBLOCKS_MODULE& record = get_module_data(module).m_pb_module;
    std::vector<PATH_SETTINGS> by_path(record.settings_size());
    for (const PB::TLBLOCKS_SETTINGS& settings : record.settings()) {
        by_path.at(settings.path_index()) = to_settings(settings, as_internal);
    }
    return by_path;
}

const IRANGE::SEGMENT* TLBLOCKS_BUILDER::find_tlinstance(NODE node) const {
    TRN_CHECK(m_seal);
    TRN_CHECK_TEXT(node <= m_tlrange->get_max_value(), "i != IRANGE::SEGMENT_INDEX_INVALID");
    MODULE_INDEX module = MODULE_INDEX_INVALID;
    const uint32_t segment = m_tlrange->find(static_cast<uint32_t>(node), &module);
    return segment != IRANGE::SEGMENT_INDEX_UNDEFINED ? &m_tlrange->get_segment(segment) : nullptr;
}

NODE TLBLOCKS_BUILDER::get_tlinstance_node(NODE node) const {
    const IRANGE::SEGMENT* instance = find_tlinstance(node);
    return instance != nullptr ? instance->m_start : INVALID_NODE;
}

ITLBLOCKS::ITLSPLITTER* TLBLOCKS_BUILDER::create_splitter() const {
    return new TLSPLITTER(this);
}

void TLBLOCKS_BUILDER::add_mux_module(MODULE_INDEX module, MUX_INDEX mux) {
    TRN_CHECK(!m_seal);
    const auto [entry, is_new] = m_module_data.try_emplace(module);
    TRN_CHECK_TEXT(is_new, "p.second");
    entry->second.m_pb_module.set_module_index(static_cast<int32_t>(module));
    entry->second.m_pb_module.set_mux_index(static_cast<int32_t>(mux));
}

void TLBLOCKS_BUILDER::add_uid(MODULE_INDEX module, NODE node, SYM uid) {
    TRN_CHECK(!m_seal);
    TRN_CHECK_TEXT(m_node_to_uid.try_emplace(node, uid).second, "p.second");
    const auto [entry, is_new] = m_module_data.try_emplace(module);
    MODULE_DATA& data = entry->second;
    if (is_new) data.m_top_level = true;
    data.m_pb_module.set_module_index(static_cast<int32_t>(module));
    PB::TLBLOCKS_UID* message = data.m_pb_module.add_uids();
    message->set_node(static_cast<int64_t>(node));
    message->mutable_uid()->set_value(uid.get_value());
}

PB::TLBLOCKS_MODULE& TLBLOCKS_BUILDER::record_of(MODULE_INDEX module) {
    // Without its index, a stored record would read back as one of the top module.
    PB::TLBLOCKS_MODULE& record = m_module_data[module].m_pb_module;
    record.set_module_index(static_cast<int32_t>(module));
    return record;
}

void TLBLOCKS_BUILDER::add_subpath(MODULE_INDEX module, const SUBPATH& names) {
    TRN_CHECK(!m_seal);
    PB::TLBLOCKS_SUBPATH* message = record_of(module).add_subpaths();
    for (const SYM name : names) message->add_name()->set_value(name.get_value());
}

void TLBLOCKS_BUILDER::add_settings(MODULE_INDEX module, uint32_t path_index, const PATH_SETTINGS& settings) {
    TRN_CHECK(!m_seal);
    PB::TLBLOCKS_SETTINGS* message = record_of(module).add_settings();
    message->set_path_index(path_index);
    for (const auto& [subpath_index, value] : settings) {
        PB::TLBLOCKS_SETTING* setting = message->add_setting();
        setting->set_subpath_index(subpath_index);
        setting->mutable_value()->set_value(value.get_value());
    }
}

void TLBLOCKS_BUILDER::seal() {
    TRN_CHECK(!m_seal);
    TRN_CHECK_NOT_NULL(m_hierarchy);
    const ERROR error = try_seal();
    if (!error.m_ok) TRN_FAIL("Ill formed TL instances: %s", error.m_message);
}

ERROR TLBLOCKS_BUILDER::try_seal() {
    std::vector<MODULE_INDEX> block_modules;
    for (const auto& [module, data] : m_module_data) {
        if (data.m_top_level) block_modules.push_back(module);
    }
    if (ERROR error = build_range(block_modules); !error.m_ok) return error;

    m_seal = true;
    m_muxes = std::make_unique<MUX_OCCURENCES>(*this, block_modules);
    m_tlblocks.reserve(block_modules.size());
    for (const MODULE_INDEX module : block_modules) build_tlblock(module);
    return {};
}

ERROR TLBLOCKS_BUILDER::build_range(const std::vector<MODULE_INDEX>& block_modules) {
    const NODE n_nodes = count_nodes(*m_hierarchy, TOP_MODULE);
    if (n_nodes > MAX_SUPPORTED_NODES) return {false, "The hierarchy has too many nodes"};

    std::vector<IRANGE::SEGMENT> segments;
    for (const MODULE_INDEX module : block_modules) {
        const NODE size = count_nodes(*m_hierarchy, module);
        for (const PB::TLBLOCKS_UID& uid : m_module_data[module].m_pb_module.uids()) {
            const auto start = static_cast<NODE>(uid.node());
            if (start >= n_nodes || size > n_nodes - start) return {false, "An instance ends beyond the hierarchy"};
            segments.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(start + size - 1), module});
        }
    }
    m_tlrange = util_create_range();
    m_tlrange->set(static_cast<uint32_t>(n_nodes), segments);
    return m_tlrange->get_error();
}

void TLBLOCKS_BUILDER::build_tlblock(MODULE_INDEX module) {
    std::vector<TLINSTANCE> instances;
    for (const PB::TLBLOCKS_UID& uid : m_module_data[module].m_pb_module.uids()) {
        instances.emplace_back(uid.node(), SYM(uid.uid()));
    }
    m_module_to_tlblock_index[module] = static_cast<uint32_t>(m_tlblocks.size());
    m_tlblocks.emplace_back(this, m_muxes.get(), module, std::move(instances), m_n_tlattributes);
    m_n_tlattributes += m_muxes->count(module);
}

bool TLBLOCKS_BUILDER::add_record(const PB::TLBLOCKS_MODULE& record) {
    if (record.module_index() < 0 || record.module_index() >= m_hierarchy->get_modules()->get_n_modules()) return false;
    const auto module = static_cast<MODULE_INDEX>(record.module_index());
    const auto load = [&](const PB::SYMBOL& symbol) { return m_symbol_file->external_to_internal(symbol.value()); };

    if (record.has_mux_index()) add_mux_module(module, record.mux_index());
    m_node_to_uid.reserve(m_node_to_uid.size() + record.uids_size());
    for (const PB::TLBLOCKS_UID& uid : record.uids()) {
        const auto node = static_cast<NODE>(uid.node());
        if (m_hierarchy->get_instance_module(nullptr, node) != module || m_node_to_uid.contains(node)) return false;
        add_uid(module, node, load(uid.uid()));
    }
    for (const PB::TLBLOCKS_SUBPATH& subpath : record.subpaths()) add_subpath(module, to_subpath(subpath, load));
    for (const PB::TLBLOCKS_SETTINGS& settings : record.settings()) {
        add_settings(module, settings.path_index(), to_settings(settings, load));
    }
    return true;
}

bool TLBLOCKS_BUILDER::read(RECORD_INPUT* input, int format) {
    TRN_CHECK(!m_seal);
    TRN_CHECK_NOT_NULL(m_hierarchy);
    TRN_CHECK_NOT_NULL(m_symbol_file);
    PB::TLBLOCKS header;
    if (!util_read_message(input, &header, format)) return false;
    PB::TLBLOCKS_MODULE record;
    for (uint32_t i = 0; i < header.n_modules(); ++i) {
        record.Clear();
        if (!util_read_message(input, &record, format) || !add_record(record)) return false;
    }
    return try_seal().m_ok;
}

bool TLBLOCKS_BUILDER::write(std::ostream& out, int format) {
    TRN_CHECK(m_seal);
    TRN_CHECK_NOT_NULL(m_symbol_file);
    return util_write_records(out, [&](RECORD_OUTPUT* output) {
        const auto write_module = [&](const auto& entry) {
            PB::TLBLOCKS_MODULE record = entry.second.m_pb_module;
            m_symbol_file->message_internal_to_external(&record);
            return util_write_message(record, output, format);
        };
        PB::TLBLOCKS header;
        header.set_n_modules(static_cast<uint32_t>(m_module_data.size()));
        return util_write_message(header, output, format) &&
               std::all_of(m_module_data.begin(), m_module_data.end(), write_module);
    });
}

void TLBLOCKS_BUILDER::print(std::ostream& out) const {
    TRN_CHECK(m_seal);
    if (util_get_print_mode(out) == PRINT_STATISTICS) {
        const BLOCK statistics(out, "TLBLOCKS_STATISTICS ");
        out << "num tlblocks (hierarchical size) = " << m_tlblocks.size() << '\n';
        out << "num uids (flattened size)  = " << m_node_to_uid.size() << '\n';
        return;
    }
    const LINE_BLOCK block(out, "TLBLOCKS ");
    out << "mux modules = { \n" << util_indent;
    for (const auto& [module, data] : m_module_data) {
        if (!data.m_pb_module.has_mux_index()) continue;
        out << m_hierarchy->get_modules()->get_module(static_cast<int>(module)) << '\n';
    }
    out << util_unindent << "}\n";
    {
        const LINE_BLOCK blocks(out, "m_tlblocks = ");
        for (size_t i = 0; i < m_tlblocks.size(); ++i) out << '[' << i << "] = " << m_tlblocks[i] << '\n';
    }
    const LINE_BLOCK uids(out, "m_node_to_uid = ");
    for (const NODE node : sorted_keys(m_node_to_uid)) {
        out << '[' << node << ':' << path_to(*m_hierarchy, node) << "] = " << get_uid(node) << '\n';
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ITLBLOCKS& blocks) {
    dynamic_cast<const TLBLOCKS_BUILDER&>(blocks).print(out);
    return out;
}

}  // namespace UTIL

std::unique_ptr<UTIL::ITLBLOCKS_BUILDER> util_create_tlblocks_builder() {
    return std::make_unique<UTIL::TLBLOCKS_BUILDER>();
}
