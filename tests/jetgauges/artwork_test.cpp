// The pictures the jet's instruments carry: every bitmap at the id, size
// and colour depth its artwork is drawn for, masks and drum strips
// included.
#include "jetgauges_test.h"
#include "resource_check.h"

namespace bench::testing {
namespace {

struct Picture {
    std::uint32_t id;
    std::int32_t width, height;
};

const Picture instrument_pictures[] = {
    // engine speed and lever position indicators
    {4352, 200, 200}, {4357, 200, 200}, {4368, 113, 13}, {4373, 113, 13}, {4384, 113, 13},
    {4389, 113, 13},  {4405, 200, 200}, {4416, 113, 13}, {4421, 113, 13}, {4432, 113, 13},
    {4437, 113, 13},  {4448, 38, 38},
    // angle-of-attack and load-factor indicator
    {4464, 232, 232}, {4469, 232, 232}, {4480, 256, 256}, {4481, 232, 232}, {4485, 100, 19},
    {4496, 232, 232}, {4517, 232, 232}, {4528, 40, 40},   {4533, 100, 19},
    // gas temperature indicator
    {4544, 226, 226}, {4549, 226, 226}, {4560, 94, 10}, {4565, 226, 226},
    // turn indicator
    {4576, 229, 228}, {4581, 229, 228}, {4592, 256, 256}, {4593, 150, 55}, {4613, 229, 228},
    {4624, 35, 32},   {4640, 133, 27},
    // fuel flow meters: eleven 25-pixel digit cells per drum strip, each
    // seen through a window one cell high
    {4672, 250, 272}, {4677, 250, 272}, {4688, 28, 275}, {4689, 28, 25}, {4693, 28, 275},
    {4694, 28, 25},   {4704, 28, 275},  {4705, 28, 25},  {4709, 95, 14},
    // engine multi-indicator
    {4736, 215, 215}, {4741, 215, 215}, {4752, 48, 7}, {4757, 215, 215}, {4768, 215, 215},
    {4773, 91, 12},
    // gear indicator
    {4800, 180, 104}, {4805, 180, 104}, {4816, 38, 22}, {4821, 40, 22}, {4832, 40, 22},
    {4837, 9, 15},    {4848, 9, 15},    {4853, 15, 10},
};

TEST_F(JetGauges, EveryPictureHasItsSizeAndPaletteDepth) {
    for (const Picture& p : instrument_pictures) {
        SCOPED_TRACE(p.id);
        expect_bitmap(module, p.id, p.width, p.height, 8);
    }
}

}  // namespace
}  // namespace bench::testing
