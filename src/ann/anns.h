#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include <trnvek/pb/ann.pb.h>
#include <trnvek/pb/ann_vek.pb.h>
#include <trnvek/pb/ann_zord.pb.h>

#include "util/util_protobuf.h"

class ANNSS;
class IANNSS;

class IANNS_BASE {
public:
    virtual ~IANNS_BASE() = default;
};

/// The records of one annotation type, by the running index of their elements.
template <class FLAVOUR, class MODULE, class INSTANCE, class PORT, class NET, class GRAPH>
class IANNS_TEMPLATE : public IANNS_BASE {
public:
    /// Without a stream, enters the names that the records use into the set's symbol file, and leaves the records in
    /// its external numbers until the next write with a stream, which writes them so and turns them back; the symbol
    /// file must be written in between. False, and nothing changed, if there are fewer records than the set's bounds
    /// say, as after a failed read.
    virtual bool write(std::ostream* out, int format) = 0;
    /// A binary record is merged into the one that is there; a text record replaces it. Stops at the first failure,
    /// and says on standard output how many of which kind were read.
    virtual bool read(UTIL::RECORD_INPUT* input, int format) = 0;

    /// Throw std::out_of_range. Nothing but `read` moves a record.
    virtual MODULE& get_module(int index) = 0;
    virtual INSTANCE& get_instance(int index) = 0;
    virtual PORT& get_port(int index) = 0;
    virtual NET& get_net(int index) = 0;
    virtual GRAPH& get_graph() = 0;
};

/// Records of a kind that is nearly always empty, as that of nets: only those that hold something, or that were asked
/// for, take memory, and the others stand for empty records in their places.
template <class RECORD>
class SPARSE_RECORDS {
public:
    using value_type = RECORD;

    size_t size() const { return m_size; }
    void resize(size_t size) {
        m_size = size;
        m_records.erase(m_records.lower_bound(size), m_records.end());
    }

    /// Makes the record if it has not been asked for yet; never moves one.
    RECORD& operator[](size_t index) { return m_records[index]; }
    /// Throws std::out_of_range.
    RECORD& at(size_t index) {
        if (index >= m_size) throw std::out_of_range("no record of that index");
        return m_records[index];
    }

    /// Calls `action(record)` in the order of the indexes, for every record, until it returns false.
    template <class ACTION>
    bool all_of(ACTION action) const {
        auto held = m_records.begin();
        for (size_t index = 0; index < m_size; ++index) {
            const bool is_held = held != m_records.end() && held->first == index;
            if (!action(is_held ? (held++)->second : RECORD::default_instance())) return false;
        }
        return true;
    }

    /// Calls `action(&record)` in the order of the indexes, for every record that was made.
    template <class ACTION>
    void for_each_made(ACTION action) {
        for (auto& [index, record] : m_records) action(&record);
    }

private:
    size_t m_size = 0;
    // Ordered, as the records are converted and written in the order of their indexes.
    std::map<size_t, RECORD> m_records;
};

template <class FLAVOUR, class MODULE, class INSTANCE, class PORT, class NET, class GRAPH>
class ANNS_TEMPLATE final : public IANNS_TEMPLATE<FLAVOUR, MODULE, INSTANCE, PORT, NET, GRAPH> {
public:
    explicit ANNS_TEMPLATE(ANNSS* annss);

    bool write(std::ostream* out, int format) override;
    bool read(UTIL::RECORD_INPUT* input, int format) override;

    /// As many of each kind as the set's bounds say.
    bool has_all_records();

    MODULE& get_module(int index) override { return m_modules.at(index); }
    INSTANCE& get_instance(int index) override { return m_instances.at(index); }
    PORT& get_port(int index) override { return m_ports.at(index); }
    NET& get_net(int index) override { return m_nets.at(index); }
    GRAPH& get_graph() override { return m_graph.front(); }

private:
    /// Calls `action(records, count, kind)` for each kind of element, in the order of a file, until it returns false.
    template <class ACTION>
    bool for_each_kind(const PB::ANNSS_BOUNDS& bounds, ACTION action) {
        return action(m_modules, bounds.n_modules(), "modules") &&
               action(m_instances, bounds.n_instances(), "instances") && action(m_ports, bounds.n_ports(), "ports") &&
               action(m_nets, bounds.n_nets(), "nets") && action(m_graph, 1, "graph records");
    }

    /// Calls `convert(&record)` for every record.
    template <class CONVERT>
    void convert_records(CONVERT convert);

    ANNSS* m_annss;
    std::vector<MODULE> m_modules;
    std::vector<INSTANCE> m_instances;
    std::vector<PORT> m_ports;
    SPARSE_RECORDS<NET> m_nets;
    std::vector<GRAPH> m_graph;
    /// Whether the records hold the symbol file's numbers instead of symbols.
    bool m_external = false;
};

using ANNS_ZORD =
    ANNS_TEMPLATE<PB::ZORD, PB::ZORD_MODULE, PB::ZORD_INSTANCE, PB::ZORD_APORT, PB::ZORD_NET, PB::ZORD_GRAPH>;
using ANNS_VEK = ANNS_TEMPLATE<PB::VEK, PB::VEK_MODULE, PB::VEK_INSTANCE, PB::VEK_APORT, PB::VEK_NET, PB::VEK_GRAPH>;

class IANNS {
public:
    virtual PB::ANNS_TYPE get_type() const = 0;
    virtual IANNSS* get_annss() const = 0;

protected:
    ~IANNS() = default;
};

/// One annotation type of a set. Its records come into being when they are first asked for.
class ANNS final : public IANNS {
public:
    PB::ANNS_TYPE get_type() const override { return m_type; }
    IANNSS* get_annss() const override;

    void set(PB::ANNS_TYPE type, ANNSS* annss);
    bool has_records() const { return m_store != nullptr; }

    /// An internal error for the other type.
    ANNS_ZORD& get_zord();
    ANNS_VEK& get_vek();

private:
    template <class STORE>
    STORE& get_store();

    PB::ANNS_TYPE m_type = PB::ANNS::UNDEFINED;
    ANNSS* m_annss = nullptr;
    std::unique_ptr<IANNS_BASE> m_store;
};

/// Whether the entry's records are complete; true for a type that has none.
bool ann_has_all_records(ANNS& anns);
/// The `read` and `write` of the entry's records; false for a type that has none.
bool ann_read_anns(UTIL::RECORD_INPUT* input, ANNS& anns, int format);
bool ann_write_anns(std::ostream* out, ANNS& anns, int format);
