#pragma once

#include <trnvek/h2v_annotations.h>

/// A routing node at a port of a block takes its GID from the block, the cell, a class that its `re_name` gives, and
/// its `re_index`. Two such ports of one block with the same class and index would share one GID, and the second
/// would go missing from the node map: an internal error that names both. Without a database no GIDs are made, and
/// the routing graph tells such nodes apart by their ids.
void vek_check_block_ports(const H2V_IGRAPH* rtl_graph, H2V_ZORD_VIEW& rtl_zord);
