#pragma once

#include <iosfwd>
#include <vector>

#include "measurement.h"

/// The table of whole runs comes piece by piece, so that each device shows as soon as it is measured.
void print_runs_heading(std::ostream& out);
void print_runs(std::ostream& out, const MEASUREMENT& measurement);

/// A row for each phase, and a column for each of one or more devices.
void print_phases(std::ostream& out, const std::vector<MEASUREMENT>& measurements);
