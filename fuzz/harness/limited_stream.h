#pragma once

#include <algorithm>
#include <ostream>
#include <string>

namespace HARNESS {

/// Takes `capacity` bytes and fails at the next, as a full disk does.
class LIMITED_STREAM final : private std::streambuf, public std::ostream {
public:
    /// Room for all that a small input leads to, unless it describes an enormous grid.
    static constexpr size_t AMPLE = size_t{1} << 17;

    explicit LIMITED_STREAM(size_t capacity = AMPLE) : std::ostream(this), m_capacity(capacity) {}

    const std::string& str() const { return m_bytes; }

private:
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        const size_t n_taken = std::min(static_cast<size_t>(count), m_capacity - m_bytes.size());
        m_bytes.append(bytes, n_taken);
        return static_cast<std::streamsize>(n_taken);
    }

    int overflow(int value) override {
        const auto byte = static_cast<char>(value);
        return xsputn(&byte, 1) == 1 ? 0 : std::char_traits<char>::eof();
    }

    size_t m_capacity;
    std::string m_bytes;
};

}  // namespace HARNESS
