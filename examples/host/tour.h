#pragma once

/// Takes the sample device down the whole road, from its inputs to one edge that is traced back to its mux in a stored
/// translate database, and prints a line about each step.
void tour();
