#pragma once

#include <iosfwd>

#include <absl/base/config.h>
#include <absl/types/span.h>

#include <trnvek/h2v_graph.h>

/// A borrowed chain of instances from a root module down, outermost first.
using H2V_INSTANCE_SPAN = absl::Span<H2V_IINSTANCE* const>;

/// Prints "/" and the name of each instance.
std::ostream& h2v_print_instances(std::ostream& out, H2V_INSTANCE_SPAN instances);

/// Walks recurse once per level, so they need a limit. No sound device comes near it.
/// A step takes half a kilobyte of stack, and five times that under a sanitizer. A Windows thread has one megabyte.
#if defined(_WIN32) || defined(ABSL_HAVE_ADDRESS_SANITIZER)
constexpr size_t H2V_MAX_DEPTH = 1024;
#else
constexpr size_t H2V_MAX_DEPTH = 4096;
#endif

/// The internal error for a chain that has reached the limit, which names the module that contains itself if one does.
[[noreturn]] void h2v_fail_too_deep(H2V_INSTANCE_SPAN instances);

inline void h2v_push_instance(H2V_INSTANCES& stack, H2V_IINSTANCE* instance) {
    if (stack.size() >= H2V_MAX_DEPTH) h2v_fail_too_deep(stack);
    stack.push_back(instance);
}
