#include "util/util_range.h"

#include <algorithm>
#include <ostream>

#include <absl/strings/str_format.h>

#include "util/util_indent.h"

namespace UTIL {
namespace {

std::string to_text(const IRANGE::SEGMENT& segment) {
    return absl::StrFormat("SEGMENT { m_start = %u m_end = %u m_payload = %u }", segment.m_start, segment.m_end,
                           segment.m_payload);
}

class RANGE final : public IRANGE {
public:
    bool set(uint32_t max_value, const std::vector<SEGMENT>& segments) override {
        for (const SEGMENT& segment : segments) {
            if (segment.m_start > segment.m_end || segment.m_end > max_value) {
                return fail("Ill-defined segment: " + to_text(segment));
            }
        }
        m_segments = segments;
        std::stable_sort(m_segments.begin(), m_segments.end(),
                         [](const SEGMENT& a, const SEGMENT& b) { return a.m_start < b.m_start; });
        const auto overlap =
            std::adjacent_find(m_segments.begin(), m_segments.end(),
                               [](const SEGMENT& a, const SEGMENT& b) { return a.m_end >= b.m_start; });
        if (overlap != m_segments.end()) {
            return fail("Overlapping segments " + to_text(overlap[0]) + ", " + to_text(overlap[1]));
        }
        m_max_value = max_value;
        m_error = {};
        return true;
    }

    const ERROR& get_error() const override { return m_error; }
    uint32_t get_max_value() const override { return m_max_value; }
    int get_n_segments() const override { return static_cast<int>(m_segments.size()); }
    const SEGMENT& get_segment(uint32_t index) const override { return m_segments.at(index); }

    uint32_t find(uint32_t value, uint32_t* payload) const override {
        if (value > m_max_value) return SEGMENT_INDEX_INVALID;
        const auto segment = std::partition_point(m_segments.begin(), m_segments.end(),
                                                  [&](const SEGMENT& candidate) { return candidate.m_end < value; });
        if (segment == m_segments.end() || value < segment->m_start) return SEGMENT_INDEX_UNDEFINED;
        *payload = segment->m_payload;
        return static_cast<uint32_t>(segment - m_segments.begin());
    }

private:
    bool fail(std::string message) {
        m_max_value = 0;
        m_segments.clear();
        m_error = {false, std::move(message)};
        return false;
    }

    uint32_t m_max_value = 0;
    std::vector<SEGMENT> m_segments;
    ERROR m_error;
};

}  // namespace

std::ostream& operator<<(std::ostream& out, const IRANGE& range) {
    const BLOCK block(out, "RANGE ");
    if (!range.get_error().m_ok) {
        out << "m_error.m_ok = false\nm_error.m_message = " << range.get_error().m_message << '\n';
    }
    out << "m_max_value = " << range.get_max_value() << '\n';
    for (int i = 0; i < range.get_n_segments(); ++i) out << '[' << i << "] = " << to_text(range.get_segment(i)) << '\n';
    return out;
}

}  // namespace UTIL

std::unique_ptr<UTIL::IRANGE> util_create_range() {
    return std::make_unique<UTIL::RANGE>();
}
