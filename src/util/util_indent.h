#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include <trnvek/util_streams.h>

namespace UTIL {

/// A filter that indents every line that is not empty, and carries the print options of its stream.
/// It stays passive on a stream that has one already, so nested printers share one level and one set of options.
class INDENT : public std::streambuf {
public:
    static constexpr int DEFAULT_WIDTH = 3;

    /// Installs itself on the stream until it is destroyed.
    explicit INDENT(std::ostream& out, int width = DEFAULT_WIDTH);
    /// Writes into `target`, and is installed nowhere.
    INDENT(std::streambuf* target, int width);
    INDENT(const INDENT&) = delete;
    INDENT& operator=(const INDENT&) = delete;
    ~INDENT() override;

    virtual void indent() { ++m_level; }
    virtual void unindent() { --m_level; }
    virtual int get_print_mode() const { return m_print_mode; }
    virtual void set_print_mode(int mode) { m_print_mode = mode; }
    virtual bool get_print_table_id() const { return m_print_table_id; }
    virtual void set_print_table_id(bool enabled) { m_print_table_id = enabled; }

protected:
    int_type overflow(int_type character) override;
    int sync() override;

private:
    std::streambuf* m_target;
    std::string m_unit;
    std::ostream* m_installed_on = nullptr;
    int m_level = 0;
    bool m_at_line_start = true;
    int m_print_mode = PRINT_SHORT;
    bool m_print_table_id = false;
};

/// Prints the pieces of a header and "{" on one line, indents what is printed during its life, and then prints "}"
/// without ending that line.
class BLOCK {
public:
    template <class... PIECES>
    explicit BLOCK(std::ostream& out, const PIECES&... header) : m_out(out), m_indent(out) {
        ((m_out << header), ...);
        m_out << "{\n" << util_indent;
    }
    BLOCK(const BLOCK&) = delete;
    BLOCK& operator=(const BLOCK&) = delete;
    ~BLOCK() { m_out << util_unindent << m_closing; }

protected:
    const char* m_closing = "}";

private:
    std::ostream& m_out;
    INDENT m_indent;
};

/// A BLOCK that ends its last line, as one does that stands among other lines.
class LINE_BLOCK : public BLOCK {
public:
    template <class... PIECES>
    explicit LINE_BLOCK(std::ostream& out, const PIECES&... header) : BLOCK(out, header...) {
        m_closing = "}\n";
    }
};

/// Prints nothing the first time, and its text ever after.
class SEPARATOR {
public:
    explicit SEPARATOR(const char* text) : m_text(text) {}

    friend std::ostream& operator<<(std::ostream& out, SEPARATOR& separator) {
        if (separator.m_needed) out << separator.m_text;
        separator.m_needed = true;
        return out;
    }

private:
    const char* m_text;
    bool m_needed = false;
};

/// The names of the message levels, the level up to which messages are wanted, and where they go.
struct MESSAGE_LEVELS {
    enum LEVEL { NEVER, ERRORS, WARNINGS, INFORMATION, VERBOSE, ALWAYS };

    std::vector<std::string> m_names{"NEVER", "E", "W", "I", "V", "ALWAYS"};
    int m_level = WARNINGS;
    std::ostream* m_out = nullptr;
};

}  // namespace UTIL

/// The filter installed on the stream, or null.
UTIL::INDENT* util_get_indent(std::ostream& out);

/// The one table of the process. The first call decides its stream; null means standard output.
UTIL::MESSAGE_LEVELS& util_get_message_levels(std::ostream* out);
