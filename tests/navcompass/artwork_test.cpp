// The pictures the navigation set carries: every bitmap a gauge draws,
// with the frames of its icons and the masks of its card, dial, scales and
// drums, at the size its artwork is drawn for.
#include "navcompass_test.h"
#include "resource_check.h"

namespace bench::testing {
namespace {

struct Picture {
    std::uint32_t id;
    std::int32_t width, height;
};

const Picture set_pictures[] = {
    // "GMK": face, card and its mask, cover and its lit version, course
    // pointer, bearing needle
    {9280, 150, 150}, {9285, 256, 256}, {9286, 150, 150}, {9312, 150, 150}, {9317, 150, 150},
    {9333, 95, 18}, {9360, 108, 14},
    // "GMK_Ext": background, the two scales and their masks, covers
    {13312, 200, 80}, {13317, 1100, 55}, {13318, 200, 80}, {13333, 1100, 55}, {13334, 200, 80},
    {13349, 200, 80}, {13360, 200, 80},
    // "ADF"
    {13568, 396, 253}, {13573, 256, 184}, {13589, 112, 112}, {13605, 80, 80}, {13621, 34, 10},
    {13637, 396, 253}, {13653, 396, 253}, {13669, 25, 26}, {13680, 9, 4}, {13696, 54, 54},
    {13712, 63, 63},
    // Loop switch and channel key, output switch: three frames each
    {9882, 34, 16}, {9883, 34, 16}, {9884, 34, 16}, {9893, 34, 16}, {9894, 34, 16}, {9895, 34, 16},
    {8976, 16, 34}, {8977, 16, 34}, {8978, 16, 34}, {9008, 16, 34}, {9009, 16, 34}, {9010, 16, 34},
    // "AdfExtKey"
    {9872, 68, 30}, {9877, 68, 30},
    // "COM_1": background, window, drums and their masks, cover, switch
    {13824, 200, 93}, {13829, 54, 13}, {13840, 11, 180}, {13841, 11, 45}, {13845, 11, 180},
    {13846, 11, 45}, {13856, 11, 180}, {13857, 11, 45}, {13861, 11, 180}, {13862, 11, 45},
    {13904, 200, 93}, {13920, 18, 36}, {13921, 18, 36},
    // "PultGMK": background, latitude dial and its mask, covers, lever
    // switch frames, test lamp
    {14080, 287, 162}, {14085, 256, 256}, {14086, 115, 115}, {14096, 287, 162}, {14101, 287, 162},
    {14112, 43, 43}, {14113, 43, 43}, {14114, 43, 43}, {14128, 25, 24},
};

class Artwork : public NavcompassTest {};

TEST_F(Artwork, EveryPictureHasItsSize) {
    for (const Picture& p : set_pictures) {
        SCOPED_TRACE(p.id);
        expect_bitmap(module, p.id, p.width, p.height);
    }
}

}  // namespace
}  // namespace bench::testing
