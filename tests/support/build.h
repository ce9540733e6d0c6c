/*
 * Sets up a device for a test in one step and turns the results into strings that can be compared.
 * BUILD holds the objects, and the functions after it list a floorplan or a graph, or return the
 * written database.
 */
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include <trnvek/trnvek.h>

#include "device.h"
#include "listing.h"

namespace TESTING {

/// A build that has read a device and made its floorplan, through the shared library as a host would.
struct BUILD {
    enum DATABASE { WITHOUT_DATABASE, WITH_DATABASE };

    explicit BUILD(const DEVICE& device, DATABASE database = WITHOUT_DATABASE, bool timing = false,
                   TARNELO_API* service = nullptr)
        : translate(database == WITH_DATABASE ? vek_create_translate() : nullptr),
          api(vek_create(service, translate, timing)) {
        read_device(*api, device);
        floorplan.reset(api->create_floorplan());
    }

    std::unique_ptr<VEK::ROUTING_GRAPH> create_graph() const {
        return std::unique_ptr<VEK::ROUTING_GRAPH>(api->create_routing_graph());
    }

    /// Belongs to `api`.
    VEK::ITRANSLATE* translate;
    // Declared after `translate`, which its initializer reads, and before `floorplan`, so that the
    // floorplan is destroyed first.
    std::unique_ptr<VEK::API> api;
    std::unique_ptr<VEK::FLOORPLAN> floorplan;
};

inline std::string listing_of(const VEK::FLOORPLAN& floorplan) {
    std::ostringstream out;
    list_floorplan(out, floorplan);
    return out.str();
}

/// Generates the graph.
inline std::string listing_of(VEK::ROUTING_GRAPH& graph) {
    std::ostringstream out;
    GRAPH_LISTER lister(out);
    graph.generate(lister);
    return out.str();
}

// Throws when the write fails, so a partial text never reaches a comparison. Needs a build made
// WITH_DATABASE, since `translate` is null otherwise.
inline std::string stored(VEK::ITRANSLATE& translate, int format = UTIL::ISERIALIZABLE::PB_BIN) {
    std::ostringstream out;
    return translate.write(out, format) ? out.str() : throw std::runtime_error("the database was not written");
}

}  // namespace TESTING
