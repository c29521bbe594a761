// Small numeric helpers every instrument shares.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "gauge/abi.h"

namespace gauge {

// Whole number toward zero, saturating at the 32-bit limits; NaN gives 0.
// Host values are used unchecked, so a NaN or an infinite reading must
// still give a defined, sensible number.
constexpr std::int32_t trunc_to_int(FLOAT64 v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Unsigned whole number toward zero: the 32-bit integer conversion read as
// unsigned, so -1.5 gives 0xFFFFFFFF as the same bits would.
constexpr std::uint32_t trunc_to_uint(FLOAT64 v) {
    if (!(v == v)) return 0;
    if (v >= 0 && v < 4294967296.0) return static_cast<std::uint32_t>(v);
    if (v >= 4294967296.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(trunc_to_int(v));
}

// One-step wraps with strict comparisons: a value one turn or more out of
// range moves by one turn only, and exactly 360 stays 360.
constexpr FLOAT64 wrap_360(FLOAT64 v) {
    if (v > 360) v -= 360;
    if (v < 0) v += 360;
    return v;
}

constexpr FLOAT64 wrap_180(FLOAT64 v) {
    if (v > 180) v -= 360;
    if (v < -180) v += 360;
    return v;
}

// Clamp to [lo, hi], lower bound first.
constexpr FLOAT64 clamp_between(FLOAT64 v, FLOAT64 lo, FLOAT64 hi) {
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return v;
}

// Paces an action to a counter (ticks or clock seconds): it arms when the
// counter reaches a multiple of the period and fires at the next sighting
// of that remainder, then re-arms half a period later.
struct tick_divider {
    std::uint32_t period;
    std::uint32_t offset;
    bool armed;

    enum class step_result { none, armed, fired };

    step_result step(std::uint32_t count) {
        if ((count + offset) % period != 0) return step_result::none;
        if (armed) {
            armed = false;
            offset = period / 2;
            return step_result::fired;
        }
        armed = true;
        offset = 0;
        return step_result::armed;
    }
};

}  // namespace gauge
