#include "util/util_modules.h"

#include <iostream>

#include <trnvek/pb/modules.pb.h>

#include "util/util_error.h"
#include "util/util_indent.h"
#include "util/util_modules_view.h"

namespace UTIL {
namespace {

class MODULES_BUILDER final : public IMODULES_BUILDER {
public:
    bool read(std::istream& in, int format) override {
        return util_read_records(in, [&](RECORD_INPUT* input) { return read_pb(input, format); });
    }
    bool write(std::ostream& out, int format) override;
    void set_symbol_file(SYMBOL_FILE* symbol_file) override { m_symbol_file = symbol_file; }
    void set_modules(const IHIERARCHY::IMODULES* modules) override { m_modules = modules; }
    const IHIERARCHY::IMODULES* get_modules() const override { return m_modules; }
    bool read_pb(RECORD_INPUT* input, int format) override;

private:
    void fill_record(const IHIERARCHY::IMODULE& module, PB::MODULES_MMODULE* record) const;
    MMODULE to_module(const PB::MODULES_MMODULE& record) const;

    const IHIERARCHY::IMODULES* m_modules = nullptr;
    SYMBOL_FILE* m_symbol_file = nullptr;
};

// External ids are given out in order of first use, which is that of the fields: name, ports, instances.
void MODULES_BUILDER::fill_record(const IHIERARCHY::IMODULE& module, PB::MODULES_MMODULE* record) const {
    const auto store = [&](PB::SYMBOL* field, SYM name) {
        field->set_value(m_symbol_file->internal_to_external(name));
    };
    record->Clear();
    store(record->mutable_name(), module.get_name());
    for (int i = 0; i < module.get_n_ports(); ++i) {
        const IHIERARCHY::IPORT& port = module.get_port(i);
        TRN_CHECK_TEXT(PB::MODULES_MPORT_DIRECTION_IsValid(port.get_direction()), "Unknown Direction");
        PB::MODULES_MPORT* entry = record->add_ports();
        store(entry->mutable_name(), port.get_name());
        entry->set_direction(static_cast<PB::MODULES_MPORT_DIRECTION>(port.get_direction()));
    }
    for (int i = 0; i < module.get_n_instances(); ++i) {
        const IHIERARCHY::IINSTANCE& instance = module.get_instance(i);
        PB::MODULES_MINSTANCE* entry = record->add_instances();
        store(entry->mutable_name(), instance.get_name());
        store(entry->mutable_module(), instance.get_module_name());
    }
}

MMODULE MODULES_BUILDER::to_module(const PB::MODULES_MMODULE& record) const {
    const auto load = [&](const PB::SYMBOL& field) { return m_symbol_file->external_to_internal(field.value()); };
    MMODULE module(load(record.name()));
    for (const PB::MODULES_MPORT& port : record.ports()) module.add_port(load(port.name()), port.direction());
    for (const PB::MODULES_MINSTANCE& instance : record.instances()) {
        module.add_instance(load(instance.name()), load(instance.module()));
    }
    return module;
}

bool MODULES_BUILDER::write(std::ostream& out, int format) {
    TRN_CHECK_NOT_NULL(m_modules);
    TRN_CHECK_NOT_NULL(m_symbol_file);
    return util_write_records(out, [&](RECORD_OUTPUT* output) {
        PB::MODULES header;
        header.set_n_modules(m_modules->get_n_modules());
        bool written = util_write_message(header, output, format);
        PB::MODULES_MMODULE record;
        for (int i = 0; written && i < m_modules->get_n_modules(); ++i) {
            fill_record(m_modules->get_module(i), &record);
            written = util_write_message(record, output, format);
        }
        return written;
    });
}

bool MODULES_BUILDER::read_pb(RECORD_INPUT* input, int format) {
    TRN_CHECK_NULL(m_modules);
    TRN_CHECK_NOT_NULL(m_symbol_file);
    PB::MODULES header;
    if (!util_read_message(input, &header, format)) {
        std::cout << "failed reading pb_modules" << std::endl;
        return false;
    }
    std::vector<MMODULE> modules;
    PB::MODULES_MMODULE record;
    for (uint32_t i = 0; i < header.n_modules(); ++i) {
        record.Clear();
        if (!util_read_message(input, &record, format)) {
            std::cout << "failed reading pb_module" << std::endl;
            return false;
        }
        modules.push_back(to_module(record));
    }
    m_modules = new MMODULES(m_symbol_file->get_internal_const(), std::move(modules));
    return true;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const IMODULES_BUILDER& store) {
    const BLOCK block(out, "MODULES_BUILDER ");
    if (store.get_modules() == nullptr) out << "m_modules = NULL\n";
    return out;
}

}  // namespace UTIL

std::unique_ptr<UTIL::IMODULES_BUILDER> util_create_modules_builder() {
    return std::make_unique<UTIL::MODULES_BUILDER>();
}
