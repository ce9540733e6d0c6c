#pragma once

#include <chrono>

/// Prints "label : milliseconds" on standard output when it ends, unless it is off or an exception ends it.
class VEK_TIMER {
public:
    VEK_TIMER(bool enabled, const char* label);
    VEK_TIMER(const VEK_TIMER&) = delete;
    VEK_TIMER& operator=(const VEK_TIMER&) = delete;
    ~VEK_TIMER();

private:
    bool m_enabled;
    const char* m_label;
    int m_exceptions_at_start;
    std::chrono::steady_clock::time_point m_start;
};
