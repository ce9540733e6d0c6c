#pragma once

#include <map>
#include <memory>

#include "ann/anns.h"
#include "util/util_symbol_file.h"

/// For each annotation type that it holds, a record for every module, instance, port and net of a graph, and one for
/// the graph. It knows nothing of that graph but its element counts. The file is described in ann.proto.
///
/// `read` takes over the file's bounds and adds its types; if it fails it says so on standard output, and what it got
/// stays. Its symbol file lets a set be read only once, and only before it is written.
class IANNSS : public UTIL::ISERIALIZABLE {
public:
    virtual PB::ANNSS_BOUNDS get_bounds() const = 0;
    virtual UTIL::SYMBOL_FILE& get_symbol_file() = 0;

    /// An internal error if the set has the type.
    virtual void add_type(PB::ANNS_TYPE type) = 0;
    virtual bool has_type(PB::ANNS_TYPE type) const = 0;

    /// An internal error if the set lacks the type.
    virtual ANNS& get(PB::ANNS_TYPE type) = 0;
    virtual ANNS_ZORD& get_zord() = 0;
    virtual ANNS_VEK& get_vek() = 0;

    /// Whether both sets write the same file.
    virtual bool equals(IANNSS& other) = 0;
};

class ANNSS final : public IANNSS {
public:
    explicit ANNSS(const PB::ANNSS_BOUNDS& bounds) : m_bounds(bounds), m_trusted_bounds(bounds) {}
    ANNSS(const ANNSS&) = delete;
    ANNSS& operator=(const ANNSS&) = delete;

    bool read(std::istream& in, int format) override;
    bool write(std::ostream& out, int format) override;

    PB::ANNSS_BOUNDS get_bounds() const override { return m_bounds; }
    UTIL::SYMBOL_FILE& get_symbol_file() override { return m_symbols; }
    void add_type(PB::ANNS_TYPE type) override;
    bool has_type(PB::ANNS_TYPE type) const override { return m_annotations.count(type) != 0; }
    ANNS& get(PB::ANNS_TYPE type) override;
    ANNS_ZORD& get_zord() override { return get(PB::ANNS::ZORD).get_zord(); }
    ANNS_VEK& get_vek() override { return get(PB::ANNS::VEK).get_vek(); }
    bool equals(IANNSS& other) override;

    /// How many records a type starts with: the bounds, as far as more than a file's header vouches for them.
    const PB::ANNSS_BOUNDS& get_trusted_bounds() const { return m_trusted_bounds; }

private:
    bool read_pb(UTIL::RECORD_INPUT* input, int format);
    bool take_header(const PB::ANNSS& header);
    bool write_types(std::ostream* out, int format);

    PB::ANNSS_BOUNDS m_bounds;
    PB::ANNSS_BOUNDS m_trusted_bounds;
    UTIL::SYMBOL_FILE m_symbols;
    std::map<PB::ANNS_TYPE, ANNS> m_annotations;
};

/// A set without types or symbol table. Reading gives it a table of its own unless its symbol file was given one.
std::unique_ptr<IANNSS> ann_create_annss(const PB::ANNSS_BOUNDS& bounds);

bool ann_bounds_equal(const PB::ANNSS_BOUNDS& a, const PB::ANNSS_BOUNDS& b);
