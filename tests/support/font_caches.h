// For test programs that draw text: cairo and fontconfig keep font caches
// for the whole run; they are handed back at the end so that leak checkers
// see a clean exit.
#pragma once

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace bench::testing {

class FontCaches : public ::testing::Environment {
    void TearDown() override {
        cairo_debug_reset_static_data();
        FcFini();
    }
};

// Included once in each such program.
[[maybe_unused]] inline ::testing::Environment* const font_caches = ::testing::AddGlobalTestEnvironment(new FontCaches);

}  // namespace bench::testing
