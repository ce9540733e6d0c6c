#pragma once

#include "support/netlist.h"
#include "vek/vek_match.h"

namespace TESTING {

/// An RTL and a BLC netlist, and the match between them.
struct MATCHED_NETLISTS {
    MATCHED_NETLISTS(const NETLIST_WRITER& rtl_writer, const NETLIST_WRITER& blc_writer)
        : rtl(rtl_writer), blc(blc_writer) {
        match.init(rtl.graph(), blc.graph(), rtl.annotations(), blc.annotations());
    }

    const NETLIST rtl;
    const NETLIST blc;
    RTL_TO_BLC_MATCH match;
};

/// The RTL modules T, X and Y and the BLC modules P, Q and R. P is the partner of both X and Y; Y has an instance of
/// its own.
inline MATCHED_NETLISTS overlapping_netlists() {
    NETLIST_WRITER rtl;
    rtl.module("T").add("x", "X").add("y", "Y");
    rtl.module("X").block("alu").input("a").output("b");
    rtl.module("Y").block("alu").inout("c").add("own", "X");
    NETLIST_WRITER blc;
    blc.module("P").block("alu").input("p").add("q0", "Q").add("q1", "Q");
    blc.module("Q").input("d").primitive(H2V_PRIMITIVE_BUF);
    blc.module("R");
    return {rtl, blc};
}

}  // namespace TESTING
