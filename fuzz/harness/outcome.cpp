#include "harness/outcome.h"

#include <iostream>

#include <google/protobuf/stubs/logging.h>

#include <trnvek/util_symbol.h>

#include "util/util_error.h"

namespace {

/// No std::exception, so that nothing on the way takes it for one that it can handle.
struct INTERNAL_ERROR_EXCEPTION {
    std::string text;
};

/// Standard output stays in a good state, so that everything is still formatted.
class SILENCE final : private std::streambuf {
public:
    SILENCE() : m_output(std::cout.rdbuf(this)) {}
    SILENCE(const SILENCE&) = delete;
    SILENCE& operator=(const SILENCE&) = delete;
    ~SILENCE() override { std::cout.rdbuf(m_output); }

private:
    int_type overflow(int_type byte) override { return traits_type::not_eof(byte); }
    std::streamsize xsputn(const char* /*bytes*/, std::streamsize count) override { return count; }

    std::streambuf* m_output;
    google::protobuf::LogSilencer m_log_silencer;
};

}  // namespace

void UTIL::internal_error(const char* /*file*/, int /*line*/, std::string_view text) {
    throw INTERNAL_ERROR_EXCEPTION{std::string(text)};
}

void UTIL::warning(const char* /*file*/, int /*line*/, std::string_view /*text*/) {}

void UTIL::explain_failure(std::string_view /*text*/) {}

namespace HARNESS {

std::ostream& operator<<(std::ostream& out, const OUTCOME& outcome) {
    constexpr const char* KIND_NAMES[] = {"success", "false", "internal error: ", "out of range: "};
    return out << KIND_NAMES[outcome.kind] << outcome.text;
}

OUTCOME attempt(absl::FunctionRef<bool()> action) {
    const SILENCE silence;
    try {
        return {action() ? OUTCOME::SUCCESS : OUTCOME::RETURNED_FALSE, ""};
    } catch (const INTERNAL_ERROR_EXCEPTION& error) {
        return {OUTCOME::INTERNAL_ERROR, error.text};
    } catch (const std::out_of_range& error) {
        return {OUTCOME::OUT_OF_RANGE, error.what()};
    }
}

OUTCOME attempt_alone(absl::FunctionRef<bool()> action) {
    const OUTCOME outcome = attempt(action);
    util_clear_symbol_tables();
    return outcome;
}

}  // namespace HARNESS
