/*
 * Writes partitions and module sets as protobuf records and reads them back. Each of the two
 * classes works either on an object given to it, for writing, or on one it makes itself, for
 * reading, and `get_partitions` or `get_modules` returns whichever applies. Modules travel as
 * definitions first, then bodies that refer to them by index, then a terminator. A symbol file
 * translates those records between internal and external symbols on the way.
 */
#include "util/util_hierarchy_serializable.h"

#include <algorithm>

#include <absl/container/flat_hash_map.h>

#include <trnvek/pb/graph.pb.h>
#include <trnvek/pb/partitions.pb.h>

#include "util/util_error.h"
#include "util/util_modules_view.h"

namespace UTIL {
namespace {

using PB::H2V::GRAPH_OBJ;

// With `partitions` given, the object only writes and the hierarchy is not used. With null it has
// the hierarchy create an empty set for `read` to fill.
class PARTITIONS_SERIALIZABLE final : public IPARTITIONS_SERIALIZABLE {
public:
    PARTITIONS_SERIALIZABLE(const IHIERARCHY* hierarchy, const IHIERARCHY::IPARTITIONS* partitions)
        : m_given(partitions), m_read(partitions == nullptr ? hierarchy->create_partitions() : nullptr) {}

    const IHIERARCHY::IPARTITIONS* get_partitions() const override { return m_given != nullptr ? m_given : m_read; }

    bool write(std::ostream& out, int format) override {
        const IHIERARCHY::IPARTITIONS* partitions = get_partitions();
        TRN_CHECK_NOT_NULL(partitions);
        PB::UTIL::PARTITIONS record;
        for (int i = 0; i < partitions->get_n_partitions(); ++i) {
            // A partition is stored as its module index alone; reading rebuilds the set from
            // these.
            record.add_module_indexes(partitions->get_partition(i).get_module_index());
        }
        return util_write_message(record, out, format);
    }

    bool read(std::istream& in, int format) override {
        // Wraps the stream and leaves the work to `read_pb`, which can also be called directly
        // with an input that is already open.
        return util_read_records(in, [&](RECORD_INPUT* input) { return read_pb(input, format); });
    }

    bool read_pb(RECORD_INPUT* input, int format) override {
        // Fails if the object was made with partitions to write.
        TRN_CHECK_NOT_NULL(m_read);
        PB::UTIL::PARTITIONS record;
        if (!util_read_message(input, &record, format)) return false;
        // The first entry is the top module, which every set holds anyway.
        const auto& modules = record.module_indexes();
        // With no entries there is none to skip, and starting at 1 would go past the end. Entries
        // {0, 4, 7} pass on {4, 7}.
        m_read->set({modules.begin() + (modules.empty() ? 0 : 1), modules.end()});
        return true;
    }

private:
    const IHIERARCHY::IPARTITIONS* m_given;
    // The caller's, from `get_partitions`.
    IHIERARCHY::IPARTITIONS* m_read;
};

// The order of the definitions matters: a module's position here is the index by which `to_bodies`
// refers to it.
GRAPH_OBJ to_definitions(const IHIERARCHY::IMODULES& modules) {
    GRAPH_OBJ record;
    record.set_type(GRAPH_OBJ::T_MODULE_DEFS);
    PB::H2V::MODULE_DEFS* definitions = record.mutable_module_defs();
    for (int index = 0; index < modules.get_n_modules(); ++index) {
        const IHIERARCHY::IMODULE& module = modules.get_module(index);
        PB::H2V::MODULE_DEF* definition = definitions->add_module_defs();
        definition->mutable_name()->set_value(module.get_name().get_value());
        for (int i = 0; i < module.get_n_ports(); ++i) {
            const int direction = module.get_port(i).get_direction();
            // Tested before the cast, so that only values the enum knows are written.
            TRN_CHECK_TEXT(PB::H2V::MPORT_DIRECTION_IsValid(direction), "Unknown Direction");
            PB::H2V::MPORT* port = definition->add_ports();
            port->mutable_name()->set_value(module.get_port(i).get_name().get_value());
            port->set_direction(static_cast<PB::H2V::MPORT_DIRECTION>(direction));
        }
    }
    return record;
}

GRAPH_OBJ to_bodies(const IHIERARCHY::IMODULES& modules) {
    // Built once up front, so that each instance finds its master without a search through the
    // modules. The first module of a name wins, as in the hierarchy.
    absl::flat_hash_map<SYM, int> indexes;
    for (int index = 0; index < modules.get_n_modules(); ++index) {
        indexes.try_emplace(modules.get_module(index).get_name(), index);
    }
    GRAPH_OBJ record;
    record.set_type(GRAPH_OBJ::T_MODULE_BODIES);
    PB::H2V::MODULE_BODIES* bodies = record.mutable_module_bodies();
    for (int index = 0; index < modules.get_n_modules(); ++index) {
        const IHIERARCHY::IMODULE& module = modules.get_module(index);
        PB::H2V::MODULE_BODY* body = bodies->add_module_bodies();
        body->set_module_index(index);
        for (int i = 0; i < module.get_n_instances(); ++i) {
            const auto master = indexes.find(module.get_instance(i).get_module_name());
            TRN_CHECK_TEXT(master != indexes.end(), "Missing module name");
            // The master is written as an index, while the view gives it as a name; `add_bodies`
            // turns it back.
            PB::H2V::INSTANCE* instance = body->add_instances();
            instance->mutable_name()->set_value(module.get_instance(i).get_name().get_value());
            instance->set_module_index(master->second);
        }
    }
    return record;
}

std::vector<PBMODULE> from_definitions(const PB::H2V::MODULE_DEFS& definitions) {
    std::vector<PBMODULE> modules;
    for (const PB::H2V::MODULE_DEF& definition : definitions.module_defs()) {
        // The reference is good until the next `emplace_back`, so the ports are added within the
        // same round.
        PBMODULE& module = modules.emplace_back(SYM(definition.name()));
        for (const PB::H2V::MPORT& port : definition.ports()) module.add_port(SYM(port.name()), port.direction());
    }
    return modules;
}

/// False if a body names a module that is not defined.
bool add_bodies(const PB::H2V::MODULE_BODIES& bodies, std::vector<PBMODULE>& modules) {
    for (const PB::H2V::MODULE_BODY& body : bodies.module_bodies()) {
        // Checked before the index is used: with three modules, 0 to 2 pass and 3 is refused.
        // Bodies added before a failure stay in `modules`, and the caller drops the whole vector.
        if (body.module_index() >= modules.size()) return false;
        for (const PB::H2V::INSTANCE& instance : body.instances()) {
            const auto master = static_cast<MODULE_INDEX>(instance.module_index());
            if (master >= modules.size()) return false;
            modules[body.module_index()].add_instance(SYM(instance.name()), modules[master].get_name());
        }
    }
    return true;
}

// Needs a symbol file, from the constructor or `set_symbol_file`, before it writes or reads. It
// writes the modules it was given, or starts with null and reads a set once.
class MODULES_SERIALIZABLE final : public IMODULES_SERIALIZABLE {
public:
    MODULES_SERIALIZABLE(const IHIERARCHY::IMODULES* modules, SYMBOL_FILE* symbol_file)
        : m_modules(modules), m_symbol_file(symbol_file) {}

    const IHIERARCHY::IMODULES* get_modules() const override { return m_modules; }
    void set_symbol_file(SYMBOL_FILE* symbol_file) override { m_symbol_file = symbol_file; }

    bool write(std::ostream& out, int format) override;
    bool read(std::istream& in, int format) override {
        return util_read_records(in, [&](RECORD_INPUT* input) { return read_pb(input, format); });
    }
    bool read_pb(RECORD_INPUT* input, int format) override;

private:
    const IHIERARCHY::IMODULES* m_modules;
    SYMBOL_FILE* m_symbol_file;
};

bool MODULES_SERIALIZABLE::write(std::ostream& out, int format) {
    TRN_CHECK_NOT_NULL(m_symbol_file);
    TRN_CHECK_NOT_NULL(m_modules);
    GRAPH_OBJ terminator;
    terminator.set_type(GRAPH_OBJ::T_TERMINATOR);
    // Creates the empty submessage, so that the field counts as present.
    terminator.mutable_terminator();
    // Bodies must follow definitions, because reading checks their indexes against the modules
    // defined so far. The array is not const, as each record is translated in place.
    GRAPH_OBJ records[] = {to_definitions(*m_modules), to_bodies(*m_modules), terminator};
    return util_write_records(out, [&](RECORD_OUTPUT* output) {
        // Stops at the first record that fails, so no terminator is written after a failure.
        return std::all_of(std::begin(records), std::end(records), [&](GRAPH_OBJ& record) {
            m_symbol_file->message_internal_to_external(&record);
            return util_write_message(record, output, format);
        });
    });
}

bool MODULES_SERIALIZABLE::read_pb(RECORD_INPUT* input, int format) {
    TRN_CHECK_NOT_NULL(m_symbol_file);
    // Holds until a read succeeds. A failed one leaves `m_modules` null.
    TRN_CHECK_NULL(m_modules);
    std::vector<PBMODULE> modules;
    GRAPH_OBJ record;
    do {
        // The message is reused, and fields from the record before must not carry over.
        record.Clear();
        // Input that ends without a terminator fails here, even if definitions and bodies were
        // complete.
        if (!util_read_message(input, &record, format)) return false;
        // Has to come before the names are taken, since the modules are tied to the internal table
        // below.
        m_symbol_file->message_external_to_internal(&record);
        if (record.type() == GRAPH_OBJ::T_MODULE_DEFS) modules = from_definitions(record.module_defs());
        if (record.type() == GRAPH_OBJ::T_MODULE_BODIES && !add_bodies(record.module_bodies(), modules)) return false;
    } while (record.type() != GRAPH_OBJ::T_TERMINATOR);

    // Set only after the terminator, so a half-read set does not show in `get_modules`. This class
    // does not free it.
    m_modules = new PBMODULES(m_symbol_file->get_internal_const(), std::move(modules));
    return true;
}

}  // namespace
}  // namespace UTIL

// Pass null `partitions` to get an object for reading; `hierarchy` must then not be null.
std::unique_ptr<UTIL::IPARTITIONS_SERIALIZABLE> util_create_partitions_serializable(
    const UTIL::IHIERARCHY* hierarchy, const UTIL::IHIERARCHY::IPARTITIONS* partitions) {
    return std::make_unique<UTIL::PARTITIONS_SERIALIZABLE>(hierarchy, partitions);
}

// Pass null `modules` to get an object for reading. The symbol file may be null here if it is set
// before use.
std::unique_ptr<UTIL::IMODULES_SERIALIZABLE> util_create_modules_serializable(const UTIL::IHIERARCHY::IMODULES* modules,
                                                                              UTIL::SYMBOL_FILE* symbol_file) {
    return std::make_unique<UTIL::MODULES_SERIALIZABLE>(modules, symbol_file);
}
