/*
 * Prints a chain of instances and raises the error for one that is too deep.
 */
#include "h2v/h2v_instance_stack.h"

#include <ostream>

#include <absl/container/flat_hash_set.h>

#include "util/util_error.h"

std::ostream& h2v_print_instances(std::ostream& out, H2V_INSTANCE_SPAN instances) {
    for (const H2V_IINSTANCE* instance : instances) out << '/' << instance->get_name();
    return out;
}

void h2v_fail_too_deep(H2V_INSTANCE_SPAN instances) {
    // Collects the parents along the chain. One that turns up twice was entered again from within
    // itself, as A is in a chain from A through B to A.
    absl::flat_hash_set<const H2V_IMODULE*> entered;
    for (const H2V_IINSTANCE* instance : instances) {
        const H2V_IMODULE* module = instance->get_parent();
        if (!entered.insert(module).second) TRN_FAIL("Module %s contains itself", module->get_name().str());
    }
    TRN_FAIL("Module %s lies %u levels deep, which is too deep", instances.back()->get_module()->get_name().str(),
             instances.size());
}
