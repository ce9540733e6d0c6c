#pragma once

/// Everything that the library offers to a host.

#include <trnvek/h2v_annotation_gen.h>
#include <trnvek/h2v_annotations.h>
#include <trnvek/h2v_api.h>
#include <trnvek/h2v_graph.h>
#include <trnvek/h2v_graph_print.h>
#include <trnvek/h2v_instance_tree.h>
#include <trnvek/h2v_mux_translator.h>
#include <trnvek/util_edgecache.h>
#include <trnvek/util_error_message.h>
#include <trnvek/util_gid.h>
#include <trnvek/util_hierarchy.h>
#include <trnvek/util_mux_descriptions.h>
#include <trnvek/util_portmaps.h>
#include <trnvek/util_streams.h>
#include <trnvek/util_symbol.h>
#include <trnvek/util_tlblocks.h>
#include <trnvek/vek_api.h>
#include <trnvek/vek_floorplan.h>
#include <trnvek/vek_location.h>
#include <trnvek/vek_routing_graph.h>
#include <trnvek/vek_translate.h>
#include <trnvek/zord_instance_tree.h>
