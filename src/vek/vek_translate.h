#pragma once

#include <memory>
#include <tuple>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "util/util_gid_builder.h"
#include "util/util_modules.h"
#include "vek/vek_translate_builder.h"

namespace VEK {

/// Creates the stores, wires them together and owns them.
class TRANSLATE final : public ITRANSLATE_BUILDER {
public:
    /// The sections of a stored database. Their order in the stream is that of `SECTIONS`, in vek_translate_stream.cpp.
    enum class SECTION {
        SYMBOL_FILE,
        MODULES,
        MUX_DESCRIPTIONS,
        TL_BLOCKS,
        PORT_MAPS,
        PARTITIONS,
        GID_MAP,
        NODE_MAP,
        EDGE_CACHE
    };

    bool read(std::istream& in, int format) override;
    bool write(std::ostream& out, int format) override;
    ERROR_MSG& get_error_msg() override { return m_error_msg; }

    UTIL::GID64 get_invalid_gid() const override { return {}; }
    IGENERIC_PORT* create_generic_port() const override;
    bool get_generic_port(IGENERIC_PORT& port, UTIL::NODE node) const override;
    UTIL::GID64 map_specific_mux_port_to_gid(UTIL::NODE node) override;
    UTIL::NODE get_node(UTIL::GID64 gid) const override;
    const UTIL::IGID_TYPES* get_gid_types() const override;
    uint32_t get_mux_type(UTIL::GID64 gid) const override;
    int32_t get_node_class(UTIL::GID64 gid) const override;
    UTIL::SYM get_symbol(int32_t mux_type) const override;
    RTL_GRAPH_IHELPER* get_rtl_graph_helper() override { return this; }
    uint64_t get_first_id() const override { return UINT64_MAX; }
    uint64_t get_last_id() const override { return UINT64_MAX; }
    UTIL::SYM get_unknown_symbol() const override { return {}; }
    IGID_SPLITTER* create_gid_splitter() const override;
    const UTIL::ITLBLOCKS* get_tlblocks() const override { return m_tlblocks.get(); }
    const UTIL::IPORTMAPS* get_portmaps() const override { return m_portmaps.get(); }

    const UTIL::IHIERARCHY::IPARTITIONS* get_partitions() const override;
    UTIL::IGID_CONVERTER* create_converter() const override;
    const std::vector<UTIL::NODE>& get_aliases() const override;

    void set_modules(const UTIL::IHIERARCHY::IMODULES* modules, const UTIL::IHIERARCHY* hierarchy,
                     H2V_IGRAPH::IHPATH* hpath_a, H2V_IGRAPH::IHPATH* hpath_b) override;
    void set_grid_size(uint32_t nx, uint32_t ny, uint32_t nz) override;
    void create_gid_converter(const UTIL::GLOBAL_GID_TYPES& types) override;
    void set_partitions(const std::vector<UTIL::SYM>& module_names) override;
    void set_partitions_by_name(const std::vector<std::string>& module_names) override;
    void set_mux_descriptions(UTIL::MUX_DESCRIPTION_MAP descriptions) override;
    void seal_nodemap() override;
    void node_to_gid(UTIL::IGID_CONVERTER& gid, const ROUTING_GRAPH::NODE& node) override;
    void node_to_gid_type(UTIL::IGID_CONVERTER& gid, const ROUTING_GRAPH::NODE& node) override;
    void add_node(UTIL::NODE node, const UTIL::IGID_CONVERTER& gid) override;
    void add_routing_node(UTIL::NODE node, const ROUTING_GRAPH::NODE& routing_node) override;
    bool add_module_edges(UTIL::MODULE_INDEX module, const UTIL::IEDGECACHE::IFEDGES& edges) override;

    const UTIL::IHIERARCHY* get_hierarchy() const override { return m_hierarchy; }
    UTIL::SYMBOL_FILE* get_symbol_file() override { return &m_symbol_file; }
    UTIL::INODEMAP_BUILDER* get_nodemap() const override { return m_nodemap.get(); }
    UTIL::EDGECACHE_BUILDER* get_edgemap() const override { return m_edgemap.get(); }
    UTIL::IALIASES_BUILDER* get_aliases_builder() const override { return m_aliases.get(); }
    UTIL::ITLBLOCKS_BUILDER* get_tlblocks_builder() const override { return m_tlblocks.get(); }
    UTIL::IPORTMAPS_BUILDER* get_portmaps_builder() const override { return m_portmaps.get(); }
    UTIL::IMUX_DESCRIPTIONS_BUILDER* get_mux_descriptions() const override { return m_mux_descriptions.get(); }
    H2V_IGRAPH::IHPATH* get_helper_a() const override { return m_hpath_a; }
    H2V_IGRAPH::IHPATH* get_helper_b() const override { return m_hpath_b; }

    void print(std::ostream& out) const;

private:
    /// The steps that a build and a read have in common.
    void create_modulesmap();
    void create_block_stores();
    void create_mux_descriptions();
    void create_gid_builder();
    void create_graph_stores();
    void init_mux_type_symbols(const UTIL::SYMBOL_TABLE* st);

    bool write_section(SECTION section, std::ostream& out, int format);
    /// Creates the section's store first.
    bool read_section(SECTION section, UTIL::RECORD_INPUT* input, int format);
    bool read_modules(UTIL::RECORD_INPUT* input, int format);
    bool read_partitions(UTIL::RECORD_INPUT* input, int format);

    void check_grid_is_set() const;
    void check_is_complete(const char* action) const;
    /// The class, name and length that a node's GID has, with the name as the node gives it if `is_block_name`.
    struct NODE_TYPE {
        UTIL::GCLASS gclass;
        UTIL::SYM name;
        int length;
        bool is_block_name;
    };
    NODE_TYPE type_of(const ROUTING_GRAPH::NODE& node) const;
    uint64_t encode(const UTIL::IGID_CONVERTER& gid);
    UTIL::SYM to_internal_symbol(UTIL::SYM symbol);
    const UTIL::IGID_CONVERTER& decode(UTIL::GID64 gid) const;
    /// The port of the same module whose GID a port has; PORT_INDEX_INVALID for a mux input that leads nowhere.
    UTIL::PORT_INDEX find_gid_port(const UTIL::IHIERARCHY::IMODULE& module, UTIL::PORT_INDEX port) const;

    ERROR_MSG m_error_msg;
    bool m_is_complete = false;
    uint32_t m_nx = UTIL::IGID_CONVERTER::INVALID;
    uint32_t m_ny = UTIL::IGID_CONVERTER::INVALID;
    uint32_t m_nz = UTIL::IGID_CONVERTER::INVALID;

    // Borrowed in a build.
    const UTIL::IHIERARCHY::IMODULES* m_modules = nullptr;
    const UTIL::IHIERARCHY* m_hierarchy = nullptr;
    H2V_IGRAPH::IHPATH* m_hpath_a = nullptr;
    H2V_IGRAPH::IHPATH* m_hpath_b = nullptr;

    // Each may borrow from those above it.
    UTIL::SYMBOL_FILE m_symbol_file;
    std::unique_ptr<UTIL::IMODULES_BUILDER> m_modulesmap;
    std::unique_ptr<const UTIL::IHIERARCHY::IMODULES> m_read_modules;
    std::unique_ptr<UTIL::IHIERARCHY> m_read_hierarchy;
    std::unique_ptr<UTIL::IMUX_DESCRIPTIONS_BUILDER> m_mux_descriptions;
    std::unique_ptr<UTIL::ITLBLOCKS_BUILDER> m_tlblocks;
    std::unique_ptr<UTIL::IPORTMAPS_BUILDER> m_portmaps;
    std::unique_ptr<const UTIL::IHIERARCHY::IPARTITIONS> m_partitions;
    std::unique_ptr<UTIL::IGID_BUILDER> m_gid_builder;
    std::unique_ptr<UTIL::IALIASES_BUILDER> m_aliases;
    std::unique_ptr<UTIL::INODEMAP_BUILDER> m_nodemap;
    std::unique_ptr<UTIL::EDGECACHE_BUILDER> m_edgemap;
    mutable std::unique_ptr<UTIL::IGID_CONVERTER> m_converter;

    // By MUXTYPE, and the reverse.
    std::vector<UTIL::SYM> m_mux_type_symbols;
    absl::flat_hash_map<UTIL::SYM, uint32_t> m_mux_type_values;
    // Millions of nodes share a few block names, so each name is looked up once.
    absl::flat_hash_map<UTIL::SYM, UTIL::SYM> m_internal_symbols;
    // By the class, the name as a node gives it and the length: the index of their GID type, known once a node of
    // theirs has been added. The name decides the internal symbol, so the three decide the type.
    using TYPE_KEY = std::tuple<UTIL::GCLASS, UTIL::SYM, int>;
    absl::flat_hash_map<TYPE_KEY, int> m_type_indexes;
    // The type of the last node added, which the nodes that a walk makes one after another mostly share.
    struct KNOWN_TYPE {
        TYPE_KEY key;
        int index;
    };
    KNOWN_TYPE m_last_type{{}, UTIL::GID_TYPE_BUILDER::INDEX_INVALID};
};

}  // namespace VEK
