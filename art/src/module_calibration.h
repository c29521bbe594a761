// A module's calibration tables (modules/<module>/calibration.h, the same
// arrays its needle records use) as the kit's calibration points, so that
// the artwork lays each dial's marks where the needle will point.
#pragma once

#include <cstddef>
#include <vector>

#include "gauge/abi.h"
#include "kit.h"

namespace art {

template <std::size_t N>
std::vector<CalPoint> calibration_points(const NONLINEARITY (&table)[N]) {
    std::vector<CalPoint> points;
    for (const NONLINEARITY& p : table)
        points.push_back({p.value, static_cast<double>(p.point.x), static_cast<double>(p.point.y)});
    return points;
}

}  // namespace art
