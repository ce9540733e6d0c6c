#pragma once

#include "h2v/h2v_graph_traverse.h"
#include "util/util_error.h"

/// The base of the visitors that build the floorplan, the routing graph and the translate database.
class VEK_VISITOR_BASE : public TRN_VISITOR_BASE {
public:
    /// A walk that crosses between the RTL and the BLC graph tells which annotations hold from now on.
    virtual void set_annss(H2V_IANNSS* /*annotations*/) {}

protected:
    /// The walk that drives this visitor; an internal error, under that name, if there is none.
    TRN_ITRAVERSE& traversal(const char* visitor_name) const {
        if (m_traverse == nullptr) TRN_FAIL("Traverse is unset for visitor %s!", visitor_name);
        return *m_traverse;
    }
};
