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

/// The whole fields at the start of a binary message that reach `size` bytes. Where that is unclear, all of them.
absl::string_view leading_fields(absl::string_view bytes, int size) {
    constexpr uint32_t WIRE_TYPE_MASK = 7;
    constexpr uint32_t VARINT = 0;
    constexpr uint32_t LENGTH_DELIMITED = 2;

    google::protobuf::io::CodedInputStream input(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                 static_cast<int>(bytes.size()));
    while (input.CurrentPosition() < size) {
        const uint32_t wire_type = input.ReadTag() & WIRE_TYPE_MASK;
        int value = 0;
        if ((wire_type != VARINT && wire_type != LENGTH_DELIMITED) || !input.ReadVarintSizeAsInt(&value)) return bytes;
        if (wire_type == LENGTH_DELIMITED && !input.Skip(value)) return bytes;
    }
    return bytes.substr(0, input.CurrentPosition());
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
            return util_read_binary_record(m_input,
                                           [&](absl::string_view bytes) { return pass_on_parts(bytes, sink); }) &&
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

    // As one message, the body of a top module would take ten times the memory of its record. A part is parsed into
    // the same message each time, which keeps the elements that it cleared for the next: parts are many and alike.
    bool pass_on_parts(absl::string_view bytes, H2V_IRECORD_SINK& sink) {
        while (!bytes.empty()) {
            const absl::string_view fields = leading_fields(bytes, PART_BYTES);
            m_part.Clear();
            if (!util_merge_binary(fields, &m_part)) return false;
            sink.add_to_body(m_part);
            bytes.remove_prefix(fields.size());
        }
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
