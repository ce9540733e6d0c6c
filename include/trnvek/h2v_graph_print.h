#pragma once

#include <iosfwd>

#include <trnvek/export.h>
#include <trnvek/h2v_graph.h>

/// Dumps for debugging. They indent only on a stream that has a UTIL::IINDENT, and only that of a graph ends its last
/// line. Names need `init_name_fast` of the graph's table, which reading a graph does, unless the stream asks for table
/// ids. Bring them into scope with `using H2V::operator<<`.
namespace H2V {

/// The symbol table and every module.
TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const H2V_IGRAPH& graph);
/// Its ports and nets, but not its instances.
TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const H2V_IMODULE& module);
TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const H2V_IINSTANCE& instance);
/// Shows the module's ports on the net by their addresses.
TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const H2V_INET& net);
TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const H2V_IPORT& port);

}  // namespace H2V
