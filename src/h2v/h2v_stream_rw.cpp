#include "h2v/h2v_stream_rw.h"

#include <algorithm>
#include <vector>

#include <google/protobuf/arena.h>
#include <google/protobuf/io/coded_stream.h>

#include "util/util_error.h"
#include "util/util_protobuf.h"

namespace {

using google::protobuf::Arena;
using ::PB::H2V::GRAPH;
using ::PB::H2V::GRAPH_OBJ;
using ::PB::H2V::MODULE_BODY;
using ::PB::H2V::MODULE_DEF;

int record_format(int format) {
    return format == UTIL::ISERIALIZABLE::PB_BIN ? UTIL::ISERIALIZABLE::PB_BIN : UTIL::ISERIALIZABLE::PB_TXT;
}

constexpr uint32_t WIRE_TYPE_MASK = 7;
constexpr uint32_t VARINT = 0;
constexpr uint32_t LENGTH_DELIMITED = 2;
/// A tag and a length take no more.
constexpr size_t MAX_HEADER_BYTES = 15;

const uint8_t* data_of(absl::string_view bytes) {
    return reinterpret_cast<const uint8_t*>(bytes.data());
}

/// Steps over a field of a binary message. False if it runs past the end, or if it is of a wire type that cannot be
/// measured without its schema.
bool skip_field(google::protobuf::io::CodedInputStream& input) {
    const uint32_t wire_type = input.ReadTag() & WIRE_TYPE_MASK;
    int value = 0;
    if ((wire_type != VARINT && wire_type != LENGTH_DELIMITED) || !input.ReadVarintSizeAsInt(&value)) return false;
    return wire_type != LENGTH_DELIMITED || input.Skip(value);
}

/// How many more bytes the field at the start of `cut` needs, at most. Once it has a whole header, that of a field that
/// cannot be measured needs all that follows.
size_t missing_bytes(absl::string_view cut) {
    google::protobuf::io::CodedInputStream input(data_of(cut), static_cast<int>(cut.size()));
    int length = 0;
    if ((input.ReadTag() & WIRE_TYPE_MASK) == LENGTH_DELIMITED && input.ReadVarintSizeAsInt(&length)) {
        return input.CurrentPosition() + static_cast<size_t>(length) - cut.size();
    }
    return cut.size() < MAX_HEADER_BYTES ? MAX_HEADER_BYTES - cut.size() : SIZE_MAX;
}

/// Parses a whole record into an arena, because every pin and every name of a record is a message of its own.
class RECORD_READER {
public:
    RECORD_READER(UTIL::RECORD_INPUT* input, int format)
        : m_input(input),
          m_format(record_format(format)),
          m_first_block(BLOCK_BYTES),
          m_arena(arena_options(&m_first_block)) {}

    /// Null if the record is missing or bad. It lasts until the next call.
    template <class RECORD>
    const RECORD* next() {
        auto* record = create<RECORD>();
        return util_read_message(m_input, record, m_format) ? record : nullptr;
    }

    /// The same for an object, which gets an arena of its own. There are few objects, and one may be large.
    H2V_OBJECT_RECORD* next_object() {
        m_object.arena = std::make_unique<Arena>(arena_options(nullptr));
        auto* object = Arena::CreateMessage<GRAPH_OBJ>(m_object.arena.get());
        m_object.object = object;
        return util_read_message(m_input, object, m_format) ? &m_object : nullptr;
    }

    bool pass_on_def(H2V_IRECORD_SINK& sink) {
        const auto* def = next<MODULE_DEF>();
        return def != nullptr && sink.add_def(*def);
    }

    bool pass_on_body(H2V_IRECORD_SINK& sink) {
        sink.begin_body();
        if (m_format == UTIL::ISERIALIZABLE::PB_BIN) {
            m_cut.clear();
            return util_read_binary_record_pieces(m_input,
                                                  [&](absl::string_view piece, size_t n_after) {
                                                      return pass_on_piece(piece, n_after == 0, sink);
                                                  }) &&
                   sink.end_body();
        }
        const auto* body = next<MODULE_BODY>();
        if (body != nullptr) sink.add_to_body(*body);
        return body != nullptr && sink.end_body();
    }

private:
    static constexpr size_t BLOCK_BYTES = size_t{64} * 1024;

    static constexpr int PART_BYTES = 2 * 1024;

    template <class RECORD>
    RECORD* create() {
        m_arena.Reset();
        return Arena::CreateMessage<RECORD>(&m_arena);
    }

    // As one message, the body of a top module would take ten times the memory of its record. So it is parsed in
    // parts of whole fields, each into the same message, which keeps the elements that it cleared for the next: parts
    // are many and alike. The record comes in the pieces that the stream buffers, and only a field that two pieces
    // share is copied, into m_cut. Where a field cannot be measured, the rest of the record becomes one part.
    bool pass_on_piece(absl::string_view piece, bool is_last, H2V_IRECORD_SINK& sink) {
        while (!m_cut.empty() && !piece.empty()) {
            const size_t n_taken = std::min(missing_bytes(m_cut), piece.size());
            m_cut.append(piece.data(), n_taken);
            piece.remove_prefix(n_taken);
            size_t n_passed = 0;
            if (!pass_on_whole_fields(m_cut, sink, n_passed)) return false;
            m_cut.erase(0, n_passed);
        }
        if (m_cut.empty()) {
            size_t n_passed = 0;
            if (!pass_on_whole_fields(piece, sink, n_passed)) return false;
            piece.remove_prefix(n_passed);
            m_cut.assign(piece.data(), piece.size());
        }
        return !is_last || m_cut.empty() || pass_on_part(m_cut, sink);
    }

    /// Stops at a field that runs past the end of `bytes`, or that cannot be measured.
    bool pass_on_whole_fields(absl::string_view bytes, H2V_IRECORD_SINK& sink, size_t& n_passed) {
        google::protobuf::io::CodedInputStream input(data_of(bytes), static_cast<int>(bytes.size()));
        size_t part_start = 0;
        for (;;) {
            const size_t field_start = input.CurrentPosition();
            const bool is_whole = skip_field(input);
            const size_t part_end = is_whole ? input.CurrentPosition() : field_start;
            if ((!is_whole || part_end - part_start >= PART_BYTES) && part_end > part_start) {
                if (!pass_on_part(bytes.substr(part_start, part_end - part_start), sink)) return false;
                part_start = part_end;
            }
            if (!is_whole) break;
        }
        n_passed = part_start;
        return true;
    }

    bool pass_on_part(absl::string_view fields, H2V_IRECORD_SINK& sink) {
        m_part.Clear();
        if (!util_merge_binary(fields, &m_part)) return false;
        sink.add_to_body(m_part);
        return true;
    }

    static google::protobuf::ArenaOptions arena_options(std::vector<char>* first_block) {
        google::protobuf::ArenaOptions options;
        if (first_block != nullptr) options.initial_block = first_block->data();
        options.initial_block_size = options.start_block_size = options.max_block_size = BLOCK_BYTES;
        return options;
    }

    UTIL::RECORD_INPUT* m_input;
    int m_format;
    std::vector<char> m_first_block;
    Arena m_arena;
    H2V_OBJECT_RECORD m_object;
    MODULE_BODY m_part;
    std::string m_cut;
};

class MESSAGE_SINK final : public H2V_IRECORD_SINK {
public:
    explicit MESSAGE_SINK(GRAPH* graph) : m_graph(graph) {}

    bool add_object(H2V_OBJECT_RECORD& record) override {
        m_object = m_graph->add_graph_objs();
        *m_object = *record.object;
        if (m_object->type() == GRAPH_OBJ::T_MODULE_DEFS) {
            m_object->clear_count();
            m_object->mutable_module_defs();
        } else if (m_object->type() == GRAPH_OBJ::T_MODULE_BODIES) {
            m_object->clear_count();
            m_object->mutable_module_bodies();
        }
        return true;
    }

    bool add_def(const MODULE_DEF& def) override {
        *m_object->mutable_module_defs()->add_module_defs() = def;
        return true;
    }

    void begin_body() override { m_body.Clear(); }
    void add_to_body(const MODULE_BODY& part) override { m_body.MergeFrom(part); }
    bool end_body() override {
        *m_object->mutable_module_bodies()->add_module_bodies() = std::move(m_body);
        return true;
    }

private:
    GRAPH* m_graph;
    GRAPH_OBJ* m_object = nullptr;
    MODULE_BODY m_body;
};

template <class ITEMS>
bool write_list(GRAPH_OBJ::TYPE type, const ITEMS& items, UTIL::RECORD_OUTPUT* output, int format) {
    GRAPH_OBJ header;
    header.set_type(type);
    header.set_count(items.size());
    const auto write = [&](const UTIL::MESSAGE& record) { return util_write_message(record, output, format); };
    return write(header) && std::all_of(items.begin(), items.end(), write);
}

bool write_object(const GRAPH_OBJ& object, UTIL::RECORD_OUTPUT* output, int format) {
    switch (object.type()) {
        case GRAPH_OBJ::T_MODULE_DEFS:
            return write_list(object.type(), object.module_defs().module_defs(), output, format);
        case GRAPH_OBJ::T_MODULE_BODIES:
            return write_list(object.type(), object.module_bodies().module_bodies(), output, format);
        default: return util_write_message(object, output, format);
    }
}

class H2V_STREAM_RW final : public H2V_ISTREAM_RW {
public:
    bool read(std::istream& in, GRAPH* graph, int format) override {
        MESSAGE_SINK sink(graph);
        return h2v_read_graph_records(in, format, sink);
    }

    bool write(const GRAPH& graph, std::ostream& out, int format) override {
        const auto& objects = graph.graph_objs();
        TRN_CHECK_TEXT(!objects.empty() && objects.rbegin()->type() == GRAPH_OBJ::T_TERMINATOR,
                       "graph.graph_objs(graph.graph_objs_size() - 1).type() == PB::H2V::GRAPH_OBJ::T_TERMINATOR");
        return util_write_records(out, [&](UTIL::RECORD_OUTPUT* output) {
            return std::all_of(objects.begin(), objects.end(), [&](const GRAPH_OBJ& object) {
                return write_object(object, output, record_format(format));
            });
        });
    }
};

}  // namespace

bool h2v_read_graph_records(std::istream& in, int format, H2V_IRECORD_SINK& sink) {
    return util_read_records(in, [&](UTIL::RECORD_INPUT* input) {
        RECORD_READER reader(input, format);
        for (;;) {
            H2V_OBJECT_RECORD* record = reader.next_object();
            if (record == nullptr) return false;
            // Taken before the sink may take the object.
            const GRAPH_OBJ::TYPE type = record->object->type();
            const uint32_t count = record->object->count();
            if (!sink.add_object(*record)) return false;
            if (type == GRAPH_OBJ::T_TERMINATOR) return true;
            if (type != GRAPH_OBJ::T_MODULE_DEFS && type != GRAPH_OBJ::T_MODULE_BODIES) continue;
            for (uint32_t left = count; left > 0; --left) {
                if (!(type == GRAPH_OBJ::T_MODULE_DEFS ? reader.pass_on_def(sink) : reader.pass_on_body(sink)))
                    return false;
            }
        }
    });
}

std::unique_ptr<H2V_ISTREAM_RW> h2v_create_stream_rw() {
    return std::make_unique<H2V_STREAM_RW>();
}
