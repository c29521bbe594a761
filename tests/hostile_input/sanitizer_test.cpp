// The sanitizer build checks what the modules' saturating conversions
// guard against: a double converted to an integer it does not fit.
#include <cstdint>

#include "bench_test.h"

#if defined(__SANITIZE_ADDRESS__)
namespace {

std::int32_t unguarded(volatile double v) { return static_cast<std::int32_t>(v); }

TEST(SanitizerBuild, ReportsADoubleTooLargeForItsInteger) {
    EXPECT_DEATH(unguarded(1e300), "outside the range of representable values");
}

}  // namespace
#endif
