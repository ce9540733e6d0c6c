#pragma once

#include <string>
#include <vector>

#include <trnvek/export.h>
#include <trnvek/h2v_graph.h>
#include <trnvek/pb/mux.pb.h>
#include <trnvek/util_streams.h>

/// Builds the mux-description document ("mux.pb.txt"), from which H2V_ANNOTATION_GEN annotates the muxes of a graph.
///
/// `read` and `write` take PB_TXT only, and the stream holds the document and nothing else, without framing. Reading
/// into a document that has descriptions, or writing one that has none, is an internal error. A failed `read` leaves
/// the document empty.
class H2V_IMUX_TRANSLATOR : public UTIL::ISERIALIZABLE {
public:
    virtual PB::MUX_DESCRIPTIONS& get_pb() = 0;

    /// Appends the description of the mux module `name`, whose paths follow from its class, its name or the names of
    /// its ports. `mux_class` and `dir` are parameter values as the source has them, in double quotes.
    ///
    /// A module that is no template is a clock mux: it takes no parameters, and ports that give no path are an internal
    /// error. For a template they are a warning.
    virtual void translate(std::string name, bool is_template, std::string mux_class, std::string length,
                           std::string dir, bool is_first_stage, const std::vector<std::string>& ports) = 0;

    /// Finds the modules that wrap first-stage muxes and second-stage muxes of this document, and appends for each a
    /// description as one mux: with paths between its own ports, and for each path the input that every stage selects.
    /// A null graph is an internal error.
    virtual void merge_multistage(H2V_IGRAPH* graph) = 0;
};

/// A translator with an empty document, which the caller owns.
TRNVEK_EXPORT H2V_IMUX_TRANSLATOR* h2v_create_mux_translator();
