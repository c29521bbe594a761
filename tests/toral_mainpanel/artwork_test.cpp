// The pictures the Toral main panel carries: every bitmap at the id, size
// and colour depth its artwork is drawn for.
#include "resource_check.h"

namespace bench::testing {
namespace {

// Reads the header of each listed bitmap out of the built module and compares it with a table row.
// The fixture loads the module, and the one test walks the table in order, getting each header
// through bitmap_info. A wrong size or depth is reported and the walk goes on, while a missing
// bitmap ends it.
struct Picture {
    std::uint32_t id;
    std::int32_t width, height;
    std::uint16_t bits;
};

// The rows at 1700 and 4800 to 4805 are 24-bit; the others are 8-bit.
const Picture panel_pictures[] = {
    {1100, 1600, 1200, 8}, {1150, 512, 372, 8},
    {1200, 512, 521, 8},   {1300, 268, 608, 8},  {1301, 512, 521, 8}, {1400, 24, 204, 8},
    {1500, 270, 96, 8},    {1600, 512, 521, 8},  {1700, 256, 256, 24}, {1800, 138, 17, 8},
    {1900, 256, 256, 8},   {2000, 138, 17, 8},   {2100, 256, 302, 8}, {2200, 256, 302, 8},
    {2300, 92, 32, 8},     {2400, 142, 19, 8},   {2500, 204, 209, 8},
    {2600, 369, 380, 8},   {2700, 151, 46, 8},   {2800, 369, 380, 8},
    {2900, 152, 256, 8},   {2901, 152, 256, 8},  {2902, 152, 256, 8},
    {3000, 231, 256, 8},   {3100, 127, 17, 8},   {3200, 128, 17, 8},  {3300, 231, 256, 8},
    {3400, 127, 14, 8},    {3500, 128, 69, 8},   {3600, 128, 69, 8},  {3601, 128, 69, 8},
    {3700, 66, 128, 8},    {3800, 128, 114, 8},  {3801, 128, 114, 8}, {3802, 128, 114, 8},
    {3900, 256, 256, 8},   {4000, 109, 31, 8},   {4100, 512, 512, 8}, {4200, 32, 464, 8},
    {4201, 512, 512, 8},   {4210, 45, 305, 8},   {4211, 512, 512, 8}, {4220, 240, 44, 8},
    {4221, 512, 512, 8},   {4230, 244, 50, 8},   {4231, 512, 512, 8}, {4300, 512, 512, 8},
    {4400, 245, 34, 8},    {4500, 512, 512, 8},  {4510, 76, 401, 8},  {4520, 512, 512, 8},
    {4530, 304, 65, 8},    {4600, 512, 486, 8},  {4610, 512, 486, 8}, {4620, 403, 405, 8},
    {4630, 318, 58, 8},    {4700, 256, 256, 8},  {4710, 86, 8, 8},    {4800, 390, 368, 24},
    {4801, 31, 125, 24},   {4802, 15, 152, 24},  {4803, 31, 218, 24}, {4804, 19, 55, 24},
    {4805, 17, 68, 24},
};

class PanelArtwork : public ModuleTest {
protected:
    PanelArtwork() : ModuleTest("toral_mainpanel") {}
};

TEST_F(PanelArtwork, EveryPictureHasItsSizeAndDepth) {
    for (const Picture& p : panel_pictures) {
        // Puts the bitmap's id into each failure message, since the comparisons below print only
        // numbers.
        SCOPED_TRACE(p.id);
        const std::optional<BitmapInfo> info = bitmap_info(module, p.id);
        // Must come before info is dereferenced. It leaves the whole test, so the rows after a
        // missing bitmap go unchecked.
        ASSERT_TRUE(info);
        EXPECT_EQ(info->width, p.width);
        // bitmap_info gives the absolute row count, so a bitmap stored with a negative height of
        // -1200 still matches 1200.
        EXPECT_EQ(info->height, p.height);
        EXPECT_EQ(info->bit_count, p.bits);
    }
}

}  // namespace
}  // namespace bench::testing
