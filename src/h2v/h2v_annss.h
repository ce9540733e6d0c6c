#pragma once

#include <memory>
#include <optional>
#include <string>

#include <trnvek/h2v_annotations.h>

#include "ann/annss.h"

template <class STORE>
class H2V_ANNS_TEMPLATE;

/// Finds the records of a store, which it borrows, by the identifiers of their elements.
template <class FLAVOUR, class MODULE, class INSTANCE, class PORT, class NET, class GRAPH>
class H2V_ANNS_TEMPLATE<ANNS_TEMPLATE<FLAVOUR, MODULE, INSTANCE, PORT, NET, GRAPH>> final
    : public H2V_IANNS_TEMPLATE<FLAVOUR, MODULE, INSTANCE, PORT, NET, GRAPH> {
public:
    using STORE = ANNS_TEMPLATE<FLAVOUR, MODULE, INSTANCE, PORT, NET, GRAPH>;

    explicit H2V_ANNS_TEMPLATE(STORE& store) : m_store(store) {}

    GRAPH& get(const H2V_IGRAPH*) override { return m_store.get_graph(); }
    NET& get(const H2V_INET* net) override { return m_store.get_net(index_of(net)); }
    PORT& get(const H2V_IPORT* port) override { return m_store.get_port(index_of(port)); }
    INSTANCE& get(const H2V_IINSTANCE* instance) override { return m_store.get_instance(index_of(instance)); }
    MODULE& get(const H2V_IMODULE* module) override { return m_store.get_module(index_of(module)); }

private:
    static int index_of(const H2V_IGRAPH_NODE* element) { return static_cast<int>(element->get_id().get_index()); }

    STORE& m_store;
};

class H2V_ANNSS final : public H2V_IANNSS {
public:
    /// Has no types yet, and is sized for the graph as it is now.
    explicit H2V_ANNSS(H2V_IGRAPH* graph);

    void add_type(PB::ANNS_TYPE type) override { m_annss->add_type(type); }
    bool has_type(PB::ANNS_TYPE type) const override { return m_annss->has_type(type); }
    H2V_ZORD_VIEW& get_zord() override { return m_zord ? *m_zord : m_zord.emplace(m_annss->get_zord()); }
    H2V_VEK_VIEW& get_vek() override { return m_vek ? *m_vek : m_vek.emplace(m_annss->get_vek()); }
    bool write_named(PB::NAMED_ANNSS& named) override;
    bool read_named(const PB::NAMED_ANNSS& named) override;
    const UTIL::ERROR& get_error() const override { return m_error; }

    /// Whether there is a record for each module, instance and port of the graph; more do no harm. A read does not
    /// see to it.
    bool covers_graph() const;
    /// The numbers of the graph's elements, as a set made for it now would have its bounds.
    PB::ANNSS_BOUNDS get_graph_bounds() const;

    UTIL::SYMBOL_TABLE* get_symbol_table() const { return m_graph->get_symbol_table(); }
    IANNSS* get_annss() const { return m_annss.get(); }
    UTIL::SYMBOL_FILE& get_symbol_file() const { return m_annss->get_symbol_file(); }
    /// Returns false.
    bool set_error(std::string message);

private:
    bool read_named_module(const PB::NAMED_MODULE& named, H2V_ZORD_VIEW& zord);

    H2V_IGRAPH* m_graph;
    std::unique_ptr<IANNSS> m_annss;
    std::optional<H2V_ANNS_TEMPLATE<ANNS_ZORD>> m_zord;
    std::optional<H2V_ANNS_TEMPLATE<ANNS_VEK>> m_vek;
    UTIL::ERROR m_error;
};
