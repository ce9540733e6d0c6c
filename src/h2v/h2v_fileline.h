#pragma once

#include <cstdint>

#include <trnvek/h2v_graph.h>

/// A file number in the top 12 bits, a line in the other 20.
class H2V_FILELINE final : public H2V_IFILELINE {
public:
    H2V_FILELINE() = default;
    explicit H2V_FILELINE(uint32_t value) : m_value(value) {}

    /// A copy of one of the library's own locations; file 0, line 0 for null.
    static H2V_FILELINE of(const H2V_IFILELINE* fileline) {
        return fileline != nullptr ? *static_cast<const H2V_FILELINE*>(fileline) : H2V_FILELINE();
    }

    NS_SYMBOL::SYM get_file(const H2V_IGRAPH* graph) const override;
    uint32_t get_line() const override { return m_value & MAX_LINE; }

    uint32_t get_value() const { return m_value; }
    void set(uint32_t file, uint32_t line);

private:
    static constexpr uint32_t LINE_BITS = 20;
    static constexpr uint32_t MAX_LINE = (1U << LINE_BITS) - 1;
    static constexpr uint32_t MAX_FILE = UINT32_MAX >> LINE_BITS;

    uint32_t m_value = 0;
};
