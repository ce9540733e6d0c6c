#include "h2v/h2v_readwrite.h"

#include <google/protobuf/arena.h>

#include "h2v/h2v_graph.h"
#include "h2v/h2v_graph_read.h"
#include "h2v/h2v_graph_write.h"
#include "h2v/h2v_pb_read.h"
#include "h2v/h2v_pb_write.h"
#include "h2v/h2v_stream_rw.h"

namespace {

class H2V_READWRITE final : public H2V_IREADWRITE {
public:
    H2V_IGRAPH_WRITE* create_graph_write() const override { return h2v_create_graph_write().release(); }
    H2V_IGRAPH_READ* create_graph_read() const override { return h2v_create_graph_read().release(); }
    H2V_IPB_WRITE* create_pb_write() const override { return h2v_create_pb_write().release(); }
    H2V_IPB_READ* create_pb_read() const override { return h2v_create_pb_read().release(); }
    H2V_ISTREAM_RW* create_stream_rw() const override { return h2v_create_stream_rw().release(); }
};

class H2V_GRAPH_READWRITE final : public H2V_IGRAPH_READWRITE {
public:
    bool read(H2V_IGRAPH* graph, std::istream& in, int format) override {
        const H2V_IREADWRITE* stages = h2v_get_readwrite();
        const std::unique_ptr<H2V_IPB_READ> records(stages->create_pb_read());
        const std::unique_ptr<H2V_IGRAPH_READ> builder(stages->create_graph_read());

        builder->set_graph(&dynamic_cast<H2V_GRAPH&>(*graph));
        if (!records->read_stream(in, format, graph->get_symbol_table(), builder.get())) return false;
        graph->get_symbol_table()->init_name_fast();
        return true;
    }

    bool write(const H2V_IGRAPH* graph, std::ostream& out, int format) override {
        const H2V_IREADWRITE* stages = h2v_get_readwrite();
        const std::unique_ptr<H2V_IGRAPH_WRITE> walker(stages->create_graph_write());
        const std::unique_ptr<H2V_IPB_WRITE> builder(stages->create_pb_write());
        const std::unique_ptr<H2V_ISTREAM_RW> stream(stages->create_stream_rw());

        google::protobuf::Arena arena;
        auto* message = google::protobuf::Arena::CreateMessage<::PB::H2V::GRAPH>(&arena);
        builder->set_target(message, graph->get_symbol_table());
        return walker->write(graph, builder.get()) && stream->write(*message, out, format);
    }
};

}  // namespace

H2V_IGRAPH_READWRITE* h2v_get_graph_readwrite() {
    static H2V_GRAPH_READWRITE s_graph_readwrite;
    return &s_graph_readwrite;
}

H2V_IREADWRITE* h2v_get_readwrite() {
    static H2V_READWRITE s_readwrite;
    return &s_readwrite;
}
