// What `run --variables` and `run --keys` print.
#pragma once

#include <ostream>

namespace gaugebench {

// A header, then one row per name: the unit a scenario writes the value
// in, what it is, and the simulator variables it sets (with how each
// carries the value).
void print_variables(std::ostream& out);
void print_keys(std::ostream& out);

}  // namespace gaugebench
