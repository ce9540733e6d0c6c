#pragma once

#include "device.h"

/// The size of a sample device. Every number is at least 1.
///
/// A tile makes at most 16 * tracks + 26 * cells + 8 edges. The default has about 1,800 in all, and 200 by 200 tiles
/// with 32 tracks and 10 cells have about 30 million.
struct SAMPLE_SHAPE {
    int columns = 6;
    /// Of three or more, the middle one is a spare row.
    int rows = 6;
    /// The side of a sector, in tiles; those at the top and right edges may be smaller. About 16 suits a large device.
    int sector_size = 3;
    /// How many wires a tile drives in each of the four directions.
    int tracks = 2;
    /// How many pairs of a look-up table and a flip-flop a logic block holds.
    int cells = 2;
    /// Gives every sector, tile and switch box a module of its own. The routing is the same, but nothing in it repeats.
    bool flat = false;
};

/// A grid of tiles in sectors. Each tile has a switch box, whose muxes drive wires to other tiles and the inputs of the
/// tile's logic block. A carry chain runs up each column of logic blocks and flies over the spare row.
/// Throws `std::invalid_argument` for a number below 1.
DEVICE make_sample_device(const SAMPLE_SHAPE& shape = {});
