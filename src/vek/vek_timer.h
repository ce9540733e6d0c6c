#pragma once

#include <chrono>

/// Prints "label : milliseconds" on standard output when it ends, unless it is off. The timer of a phase keeps quiet
/// when an exception ends the phase; that of a whole object prints however the object goes.
class VEK_TIMER {
public:
    enum SPAN { PHASE, WHOLE_OBJECT };

    VEK_TIMER(bool enabled, const char* label, SPAN span = PHASE);
    VEK_TIMER(const VEK_TIMER&) = delete;
    VEK_TIMER& operator=(const VEK_TIMER&) = delete;
    ~VEK_TIMER();

private:
    bool m_enabled;
    const char* m_label;
    SPAN m_span;
    int m_exceptions_at_start;
    std::chrono::steady_clock::time_point m_start;
};
