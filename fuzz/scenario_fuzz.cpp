// Scenario files of any shape: read, or refused as a ScenarioError. Any
// other exception escaping is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "bench/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const bench::Scenario s = bench::parse_scenario(text, "fuzz/scenario.json");
        if (!(s.duration_s > 0) || !std::isfinite(s.duration_s)) __builtin_trap();
        for (const bench::ScenarioStep& step : s.steps) (void)step.describe();
    } catch (const bench::ScenarioError&) {
    }
    return 0;
}
