/*
 * Takes the time at construction and prints the elapsed milliseconds from the destructor, so a
 * timer measures its own lifetime.
 */
#include "vek/vek_timer.h"

#include <exception>
#include <iostream>

VEK_TIMER::VEK_TIMER(bool enabled, const char* label, SPAN span)
    : m_enabled(enabled),
      m_label(label),
      m_span(span),
      m_exceptions_at_start(std::uncaught_exceptions()),
      m_start(std::chrono::steady_clock::now()) {}

VEK_TIMER::~VEK_TIMER() {
    // Comparing counts lets a phase that starts during unwinding still print.
    if (!m_enabled || (m_span == PHASE && std::uncaught_exceptions() > m_exceptions_at_start)) return;
    const auto elapsed = std::chrono::steady_clock::now() - m_start;
    std::cout << m_label << " : " << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()
              << std::endl;
}
