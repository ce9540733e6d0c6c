/*
 * Adds up the sizes of a graph and of its symbol table and writes each as a labelled line to a
 * borrowed stream. The report on a graph includes the one on its table, so printing a graph also
 * prepares that table.
 */
#include "h2v/h2v_info.h"

#include <algorithm>
#include <ostream>

#include "h2v/h2v_ranges.h"

namespace {

class H2V_INFO final : public H2V_IINFO {
public:
    explicit H2V_INFO(std::ostream& out) : m_out(out) {}

    void print_graph(const H2V_IGRAPH* graph) override {
        m_out << "GRAPH_INFO:" << std::endl;
        print_symbol_table(graph->get_symbol_table());

        size_t n_ports = 0;
        size_t n_instances = 0;
        size_t n_nets = 0;
        // Counts what each module declares, not what the expanded design holds: a module with 10
        // ports that is instantiated 3 times adds 10, once.
        for (const H2V_IMODULE* module : modules(graph)) {
            n_ports += module->get_num_ports();
            n_instances += module->get_num_instances();
            n_nets += module->get_num_nets();
        }
        print("num modules", graph->get_num_modules());
        print("num ports", n_ports);
        print("num instances", n_instances);
        print("num nets", n_nets);
    }

    void print_symbol_table(UTIL::SYMBOL_TABLE* table) override {
        const std::vector<const std::string*>& names = table->init_name_fast();
        size_t n_chars = 0;
        size_t longest = 0;
        for (const std::string* name : names) {
            n_chars += name->size();
            longest = std::max(longest, name->size());
        }
        print("num_names", names.size());
        print("num_chars", n_chars);
        print("avg_name_size", n_chars / names.size());
        print("max_name_size", longest);
    }

private:
    void print(const char* label, size_t figure) { m_out << label << " = " << figure << std::endl; }

    // Must outlive the printer, which keeps no more than this reference.
    std::ostream& m_out;
};

}  // namespace

std::unique_ptr<H2V_IINFO> h2v_create_info(std::ostream* out) {
    return std::make_unique<H2V_INFO>(*out);
}
