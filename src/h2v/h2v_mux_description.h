#pragma once

#include <string>

#include <trnvek/pb/ann_zord.pb.h>
#include <trnvek/pb/mux.pb.h>

/// How the mux-description document spells what a mux is.

/// Appends the four parameters of a template.
void h2v_add_mux_params(PB::MUX_DESCRIPTION& description, const std::string& mux_class, const std::string& length,
                        const std::string& dir, bool is_first_stage);

/// What the parameters of a template say. An internal error if one is out of place, or if a last stage has no type.
PB::ZORD_MODULE_MUX_DESC h2v_mux_desc_from_params(const PB::MUX_DESCRIPTION& description);

void h2v_add_mux_path(PB::MUX_DESCRIPTION& description, const std::string& in, const std::string& out,
                      bool is_hipi_path = false);

/// Empty for a direction that has no letter.
std::string h2v_letter_of_direction(PB::ZORD_NET_DIRECTION direction);
