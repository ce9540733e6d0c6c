#pragma once

#include "netlist_writer.h"

namespace HARNESS {

/// A column of four tiles in two sectors, the second tile in a spare row. Its files have a few kilobytes in all, yet it
/// has every kind of edge, inserted elements, merged outputs, an inverter, a first-stage mux and a HIPI node.
/// The netlists are open, so that a test can tell a lie in them.
struct SMALL_DEVICE {
    SMALL_DEVICE();

    DEVICE write() const { return write_device(rtl, blc); }

    NETLIST_WRITER rtl;
    NETLIST_WRITER blc;
};

}  // namespace HARNESS
