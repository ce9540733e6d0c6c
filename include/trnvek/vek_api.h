#pragma once

#include <iosfwd>

#include <trnvek/export.h>
#include <trnvek/h2v_api.h>
#include <trnvek/vek_floorplan.h>
#include <trnvek/vek_routing_graph.h>
#include <trnvek/vek_translate.h>

namespace VEK {

/// One build. It reads its four inputs, each once and a graph before its annotations; then it creates the floorplan,
/// once; then any number of routing graphs. A call out of this order is an internal error.
class API {
public:
    virtual ~API() = default;

    virtual const char* get_version() const = 0;

    /// Each stream holds records in binary form. One that cannot be read is an internal error.
    virtual void read_rtl_graph(std::istream& in) = 0;
    virtual void read_rtl_annotation(std::istream& in) = 0;
    virtual void read_blc_graph(std::istream& in) = 0;
    virtual void read_blc_annotation(std::istream& in) = 0;

    /// The caller owns the results. They borrow from this object, but may be deleted before or after it.
    virtual FLOORPLAN* create_floorplan() = 0;
    virtual ROUTING_GRAPH* create_routing_graph() = 0;
};

}  // namespace VEK

/// A new build, which the caller owns.
///
/// `api` reads the inputs and is borrowed; null means the built-in service. A host's own service may hand out graphs of
/// a class of its own: the build copies each through H2V_IGRAPH into one of the library's, which has neither their
/// stored edges nor their source locations, and asks the service for the annotations of its own graph.
/// `translate` is null, or an empty database from `vek_create_translate`, which the build fills and owns from now on.
/// With `timing`, every phase prints its milliseconds on standard output.
TRNVEK_EXPORT VEK::API* vek_create(TARNELO_API* api, VEK::ITRANSLATE* translate, bool timing);
