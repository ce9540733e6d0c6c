/*
 * Checks the identifiers of a whole graph with one set of the raw values met so far. The set lives
 * as long as the walk over the modules, so a repeat is found across modules as well as inside one.
 * The walk ends at the first mismatched module index or repeated identifier.
 */
#include <algorithm>
#include <iostream>

#include <absl/container/flat_hash_set.h>
#include <absl/strings/str_format.h>

#include "h2v/h2v_graph.h"

namespace {

/// Remembers the identifiers of the modules that it has checked.
class ID_CHECK {
public:
    bool check_module(const H2V_MODULE& module) {
        // An identifier of a module must carry the module's position in the graph: the module at
        // index 4 needs 4 in its index bits.
        if (module.get_id().get_index() != module.get_index()) {
            std::cout << "module id index is " << module.get_id().get_index() << ", module index is "
                      << module.get_index() << std::endl;
            return false;
        }
        if (!check("module", H2V_ID::MODULE, module)) return false;
        for (const H2V_PORT& port : module.get_ports()) {
            if (!check("port", H2V_ID::PORT, port)) return false;
        }
        for (const H2V_INSTANCE& instance : module.get_instances()) {
            if (!check("instance", H2V_ID::INSTANCE, instance) || !check_pins(instance)) return false;
        }
        for (const H2V_NET& net : module.get_nets()) {
            if (!check("net", H2V_ID::NET, net)) return false;
        }
        return true;
    }

private:
    // The kind is part of the raw value, so port 7 and net 7 do not collide.
    bool is_new(H2V_ID id) { return m_seen.insert(id.get_value()).second; }

    bool check(const char* kind_name, H2V_ID::KIND kind, const H2V_IGRAPH_NODE& element) {
        const H2V_ID id = element.get_id();
        if (id.get_kind() != kind) {
            std::cout << kind_name << ' ' << element.get_name()
                      << absl::StreamFormat("'s id(%x) has wrong type", id.get_value()) << std::endl;
        }
        // Reached for an identifier of the wrong kind too, so that its value is still recorded and
        // can expose a later repeat.
        if (is_new(id)) return true;
        std::cout << "duplicated IDs found for " << kind_name << ' ' << element.get_name()
                  << absl::StreamFormat("(%x)", id.get_value()) << std::endl;
        return false;
    }

    // The identifiers of pins may count on into the kind byte.
    bool check_pins(const H2V_INSTANCE& instance) {
        for (const H2V_PORT_REF& pin : instance.get_portrefs()) {
            if (is_new(pin.get_id())) continue;
            std::cout << "duplicated id found for portref" << std::endl;
            return false;
        }
        return true;
    }

    absl::flat_hash_set<uint32_t> m_seen;
};

}  // namespace

bool H2V_GRAPH::check_ids() const {
    ID_CHECK check;
    // Stops at the first module that fails; a graph without modules passes.
    return std::all_of(m_modules.begin(), m_modules.end(),
                       [&](const auto& module) { return check.check_module(*module); });
}
