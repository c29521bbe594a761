// Every allocation the benchmark binary makes passes through a replaced
// global operator new, which counts it: a steady frame must make none.
#pragma once

#include <cstdint>

namespace benchmarks {

std::uint64_t allocations();

}  // namespace benchmarks
