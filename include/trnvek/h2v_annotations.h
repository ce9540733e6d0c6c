#pragma once

#include <trnvek/h2v_graph.h>
#include <trnvek/pb/ann.pb.h>
#include <trnvek/pb/ann_vek.pb.h>
#include <trnvek/pb/ann_zord.pb.h>
#include <trnvek/util_hierarchy.h>

/// The records of one annotation type, found by the graph element they belong to.
/// An element beyond the set's bounds throws std::out_of_range.
template <class FLAVOUR, class MODULE, class INSTANCE, class PORT, class NET, class GRAPH>
class H2V_IANNS_TEMPLATE {
public:
    virtual ~H2V_IANNS_TEMPLATE() = default;

    virtual GRAPH& get(const H2V_IGRAPH* graph) = 0;
    virtual NET& get(const H2V_INET* net) = 0;
    virtual PORT& get(const H2V_IPORT* port) = 0;
    virtual INSTANCE& get(const H2V_IINSTANCE* instance) = 0;
    virtual MODULE& get(const H2V_IMODULE* module) = 0;
};

using H2V_ZORD_VIEW =
    H2V_IANNS_TEMPLATE<PB::ZORD, PB::ZORD_MODULE, PB::ZORD_INSTANCE, PB::ZORD_APORT, PB::ZORD_NET, PB::ZORD_GRAPH>;
using H2V_VEK_VIEW =
    H2V_IANNS_TEMPLATE<PB::VEK, PB::VEK_MODULE, PB::VEK_INSTANCE, PB::VEK_APORT, PB::VEK_NET, PB::VEK_GRAPH>;

/// The annotations of one graph, which it borrows and whose symbol table it shares.
class H2V_IANNSS {
public:
    virtual ~H2V_IANNSS() = default;

    virtual void add_type(PB::ANNS_TYPE type) = 0;
    virtual bool has_type(PB::ANNS_TYPE type) const = 0;

    /// An internal error if the set lacks that type.
    virtual H2V_ZORD_VIEW& get_zord() = 0;
    virtual H2V_VEK_VIEW& get_vek() = 0;

    /// Appends the ZORD records of the modules and instances, keyed by name, to carry them to another graph.
    virtual bool write_named(PB::NAMED_ANNSS& named) = 0;
    /// Takes over the module records. False at the first module that the graph lacks; `get_error` names it. A name in
    /// a record whose symbol table is gone is an internal error.
    virtual bool read_named(const PB::NAMED_ANNSS& named) = 0;
    virtual const UTIL::ERROR& get_error() const = 0;
};
