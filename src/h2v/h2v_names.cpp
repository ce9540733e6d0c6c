/*
 * Finds modules and ports by the text of their names, and builds or parses the short texts that go
 * with them.
 */
#include "h2v/h2v_names.h"

#include <algorithm>
#include <cstdlib>

#include <absl/strings/str_cat.h>

bool passes_any(absl::Span<const H2V_NAME_TEST> tests, std::string_view name) {
    return std::any_of(tests.begin(), tests.end(), [&](const H2V_NAME_TEST& test) { return test.passes(name); });
}

H2V_IMODULE* h2v_find_module(const H2V_IGRAPH* graph, const std::string& name) {
    // A name that the symbol table lacks gives null here, before the graph is asked.
    const NS_SYMBOL::SYM symbol = graph->get_symbol_table()->lookup(name);
    return symbol.is_known() ? graph->lookup_module(symbol) : nullptr;
}

H2V_IPORT* h2v_find_port(const H2V_IMODULE* module, const std::string& name) {
    return module->lookup_port(module->get_graph()->get_symbol_table()->lookup(name));
}

std::string h2v_bit_name(const std::string& bus, int64_t bit) {
    return absl::StrCat(bus, "[", bit, "]");
}

int32_t h2v_leading_integer(const std::string& text) {
    // The value narrows after parsing: "3000000000" gives 2147483647, and "x7" gives 0.
    return static_cast<int32_t>(std::clamp<long long>(std::strtoll(text.c_str(), nullptr, 10), INT32_MIN, INT32_MAX));
}
