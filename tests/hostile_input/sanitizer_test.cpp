// The sanitizer build checks what the modules' saturating conversions
// guard against: a double converted to an integer it does not fit.
#include <cstdint>

#include "bench_test.h"

#if defined(__SANITIZE_ADDRESS__)
namespace {

// Through a volatile, so that the conversion happens when the test runs.
std::int32_t unguarded(double v) {
    volatile double at_run_time = v;
    return static_cast<std::int32_t>(at_run_time);
}

TEST(SanitizerBuild, ReportsADoubleTooLargeForItsInteger) {
    EXPECT_DEATH(unguarded(1e300), "outside the range of representable values");
}

}  // namespace
#endif
