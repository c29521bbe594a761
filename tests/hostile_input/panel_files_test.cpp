// panel.cfg files far larger or stranger than a person writes.
#include <string>

#include "bench/panel_config.h"
#include "bench_test.h"

namespace bench::testing {
namespace {

TEST(LargePanelFiles, AWindowOfAHundredThousandGaugesIsReadAndItsDuplicateFound) {
    std::string text = "[Window00]\nsize_mm=100,100\n";
    constexpr int gauges = 100000;
    for (int i = 0; i < gauges; ++i) text += "gauge" + std::to_string(i) + "=m!g, 1, 2\n";
    const PanelConfig config = parse_panel_config(text, "big.cfg");
    ASSERT_EQ(config.windows.size(), 1u);
    EXPECT_EQ(config.windows[0].gauges.size(), static_cast<std::size_t>(gauges));

    // The same key again, in another case: named with both lines, and
    // the first counts.
    text += "GAUGE17=m!h, 1, 2\n";
    const PanelConfig twice = parse_panel_config(text, "big.cfg");
    ASSERT_EQ(twice.warnings.size(), 1u);
    EXPECT_EQ(twice.warnings[0].line(), gauges + 3);
    EXPECT_NE(std::string(twice.warnings[0].what()).find("first, on line 20"), std::string::npos) << twice.warnings[0].what();
    EXPECT_EQ(twice.windows[0].gauges.size(), static_cast<std::size_t>(gauges));
    // Each window has keys of its own.
    EXPECT_NO_THROW(parse_panel_config("[Window00]\nsize_mm=1,1\ngauge00=m!g,1,2\n[Window01]\nsize_mm=1,1\ngauge00=m!g,1,2\n", "two.cfg"));
}

#if !defined(_WIN32)
TEST(LargePanelFiles, APanelFileThatIsNotARegularFileIsRefused) {
    EXPECT_THROW(read_panel_config("/dev/zero"), PanelConfigError);
}
#endif

}  // namespace
}  // namespace bench::testing
