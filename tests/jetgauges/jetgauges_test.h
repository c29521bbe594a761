// What the jetgauges suites share: a fresh copy of the module in a bench
// host whose time stands still unless a test moves it.
#pragma once

#include "bench_test.h"

namespace bench::testing {

class JetGauges : public ModuleTest {
protected:
    JetGauges() : ModuleTest("jetgauges") {}

    // A lamp icon is lit when it shows its one image.
    static bool lit(const ElementState& lamp) { return lamp.icon_image == 0; }
};

}  // namespace bench::testing
