#pragma once

#include <cstdint>
#include <iosfwd>

#include <trnvek/export.h>

namespace UTIL {

/// Something that is stored as a sequence of records: protobuf messages, each behind its length as a varint.
/// Open files in binary mode for either format.
class ISERIALIZABLE {
public:
    /// The format of the records; nothing on a stream tells which one it holds.
    enum FORMAT { PB_BIN = 0, PB_TXT = 1 };

    virtual ~ISERIALIZABLE() = default;

    /// May take more bytes from the stream than the object has.
    virtual bool read(std::istream& in, int format) = 0;
    /// False if the stream failed.
    virtual bool write(std::ostream& out, int format) = 0;
};

/// How much the text printers show.
enum PRINT_MODE { PRINT_MINIMAL = 0, PRINT_SHORT = 1, PRINT_DETAILED = 2, PRINT_FULL = 3, PRINT_STATISTICS = 4 };

/// While it lives, its stream indents nested blocks and carries a print mode, at first PRINT_SHORT.
class IINDENT {
public:
    virtual ~IINDENT() = default;

    virtual void set_print_mode(int mode) = 0;
    virtual int get_print_mode() const = 0;
};

/// A borrowed stream together with its record format, at first PB_TXT.
class ITRANSPORT {
public:
    virtual ~ITRANSPORT() = default;

    virtual void set_format(uint32_t format) = 0;
    virtual uint32_t get_format() const = 0;
};

class ITRANSPORT_IN : public ITRANSPORT {};
class ITRANSPORT_OUT : public ITRANSPORT {};

}  // namespace UTIL

/// The caller owns the results, and deletes them before their streams. A second IINDENT on a stream has no effect.
TRNVEK_EXPORT UTIL::IINDENT* util_create_indent(std::ostream& out);
TRNVEK_EXPORT UTIL::ITRANSPORT_IN* util_create_transport_in(std::istream& in);
TRNVEK_EXPORT UTIL::ITRANSPORT_OUT* util_create_transport_out(std::ostream& out);

/// The options of an indenting stream. On any other stream the setters do nothing and the getters give the defaults.
TRNVEK_EXPORT bool util_has_indent(std::ostream& out);
TRNVEK_EXPORT int util_get_print_mode(std::ostream& out);
TRNVEK_EXPORT bool util_get_print_table_id(std::ostream& out);
TRNVEK_EXPORT std::ostream& util_set_print_mode(std::ostream& out, int mode);
TRNVEK_EXPORT std::ostream& util_set_print_table_id(std::ostream& out, bool enabled);

/// The same as manipulators. A change of level shows from the next line on.
TRNVEK_EXPORT std::ostream& util_indent(std::ostream& out);
TRNVEK_EXPORT std::ostream& util_unindent(std::ostream& out);
TRNVEK_EXPORT std::ostream& util_print_mode_0(std::ostream& out);
TRNVEK_EXPORT std::ostream& util_print_mode_1(std::ostream& out);
TRNVEK_EXPORT std::ostream& util_print_mode_2(std::ostream& out);
TRNVEK_EXPORT std::ostream& util_print_mode_3(std::ostream& out);
TRNVEK_EXPORT std::ostream& util_print_table_id(std::ostream& out);
