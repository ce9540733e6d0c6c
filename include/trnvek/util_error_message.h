#pragma once

#include <array>
#include <sstream>
#include <string>

namespace UTIL {

/// Something whose queries explain their soft failures in words.
class IERROR {
public:
    /// Collects the words. Nothing ever clears it.
    class ERROR_MSG : public std::ostringstream {
    public:
        enum CATEGORY { GENERIC = 0, INTERNAL = 1, API = 2 };

        ERROR_MSG() = default;
        /// Starts with the name of the category and ": ".
        explicit ERROR_MSG(CATEGORY category) : m_category(category) {
            constexpr std::array<const char*, 3> NAMES{"GENERIC", "INTERNAL", "API"};
            *this << NAMES.at(category) << ": ";
        }

        /// The text so far, which stays as it is until the next call.
        const std::string& str() {
            m_text = std::ostringstream::str();
            m_has_error = m_has_error || !m_text.empty();
            return m_text;
        }

        /// Whether `str` has found any text.
        bool has_error() const { return m_has_error; }
        CATEGORY get_category() const { return m_category; }

    private:
        std::string m_text;
        bool m_has_error = false;
        CATEGORY m_category = GENERIC;
    };

    virtual ~IERROR() = default;

    virtual ERROR_MSG& get_error_msg() = 0;
};

}  // namespace UTIL
