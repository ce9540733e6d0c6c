#pragma once

#include <trnvek/h2v_api.h>

/// The built-in service. It holds no state, so code inside the library may simply keep one by value.
class H2V_TARNELO final : public TARNELO_API {
public:
    const char* get_version() const override { return "Tarnelo_api_impl/1.0"; }

    H2V_IGRAPH* create_graph(UTIL::SYMBOL_TABLE* symbol_table) override;
    UTIL::SYMBOL_TABLE* get_symbol_table(const H2V_IGRAPH* graph) override { return graph->get_symbol_table(); }
    bool read_graph(H2V_IGRAPH* graph, std::istream& in, uint32_t format) override;
    bool write_graph(H2V_IGRAPH* graph, std::ostream& out, uint32_t format) override;

    H2V_IANNSS* create_annotations(H2V_IGRAPH* graph) override;
    bool write_annotations(H2V_IANNSS* annotations, std::ostream& out, uint32_t format) override;
    bool read_annotations(H2V_IANNSS* annotations, std::istream& in, uint32_t format) override;
};
