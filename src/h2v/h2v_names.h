#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <absl/strings/str_split.h>
#include <absl/types/span.h>

#include <trnvek/h2v_graph.h>

/// The mux and annotation tools know a netlist by the names in it, and take their orders as text.

/// A case-sensitive test of a name.
struct H2V_NAME_TEST {
    enum KIND { EQUALS, CONTAINS };

    bool passes(std::string_view name) const {
        return m_kind == EQUALS ? name == m_text : name.find(m_text) != std::string_view::npos;
    }

    KIND m_kind;
    std::string_view m_text;
};

constexpr H2V_NAME_TEST named(std::string_view text) {
    return {H2V_NAME_TEST::EQUALS, text};
}

constexpr H2V_NAME_TEST containing(std::string_view text) {
    return {H2V_NAME_TEST::CONTAINS, text};
}

bool passes_any(absl::Span<const H2V_NAME_TEST> tests, std::string_view name);

/// Null if there is none. Neither adds the name to the graph's symbol table.
H2V_IMODULE* h2v_find_module(const H2V_IGRAPH* graph, const std::string& name);
H2V_IPORT* h2v_find_port(const H2V_IMODULE* module, const std::string& name);

/// The name of one bit of a bus: "bus[3]".
std::string h2v_bit_name(const std::string& bus, int64_t bit);

/// The first words of a text; those that it lacks are empty.
template <size_t COUNT>
std::array<std::string, COUNT> h2v_first_words(const std::string& text) {
    std::array<std::string, COUNT> words;
    size_t n_words = 0;
    for (const absl::string_view word : absl::StrSplit(text, absl::ByAnyChar(" \t\n\v\f\r"), absl::SkipEmpty())) {
        words[n_words] = std::string(word);
        if (++n_words == COUNT) break;
    }
    return words;
}

/// The decimal integer with which a text begins, or 0. One that does not fit becomes the nearest that does.
int32_t h2v_leading_integer(const std::string& text);
