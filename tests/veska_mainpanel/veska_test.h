// What the Veska panel's suites share: a fresh copy of the module in a
// bench host, and the angle a dial point makes about a needle's pivot.
#pragma once

#include "bench_test.h"

namespace bench::testing {

class VeskaPanel : public ModuleTest {
protected:
    VeskaPanel() : ModuleTest("veska_mainpanel") {}
};

// Clockwise from +x in screen coordinates, degrees.
inline double angle_to(double pivot_x, double pivot_y, double x, double y) {
    return angle_deg(pivot_x, pivot_y, x, y);
}

}  // namespace bench::testing
