#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include <trnvek/util_hierarchy.h>

namespace UTIL {

/// Disjoint closed intervals between 0 and a maximum, each with a payload, sorted for binary search.
class IRANGE {
public:
    struct SEGMENT {
        uint32_t m_start = 0;
        uint32_t m_end = 0;
        uint32_t m_payload = 0;
    };

    /// What `find` gives instead of the index of a segment: beyond the maximum, and in no segment.
    static constexpr uint32_t SEGMENT_INDEX_INVALID = UINT32_MAX;
    static constexpr uint32_t SEGMENT_INDEX_UNDEFINED = UINT32_MAX - 1;

    virtual ~IRANGE() = default;

    /// False if a segment is ill-defined or two overlap; the range is then empty, and `get_error` tells why.
    virtual bool set(uint32_t max_value, const std::vector<SEGMENT>& segments) = 0;
    virtual const ERROR& get_error() const = 0;
    virtual uint32_t get_max_value() const = 0;
    virtual int get_n_segments() const = 0;
    virtual const SEGMENT& get_segment(uint32_t index) const = 0;
    /// Writes `payload` only if a segment holds the value.
    virtual uint32_t find(uint32_t value, uint32_t* payload) const = 0;
};

std::ostream& operator<<(std::ostream& out, const IRANGE& range);

}  // namespace UTIL

std::unique_ptr<UTIL::IRANGE> util_create_range();
