// The pictures the Veska main panel carries: every bitmap at the id, size
// and colour depth its artwork is drawn for, the three spare pictures of
// the electrical panel included.
#include "resource_check.h"
#include "veska_test.h"

namespace bench::testing {
namespace {

struct Picture {
    std::uint32_t id;
    std::int32_t width, height;
};

const Picture panel_pictures[] = {
    {1000, 512, 512}, {1010, 512, 512}, {1020, 512, 512}, {1021, 512, 512}, {1030, 512, 512},
    {1040, 46, 135},  {1050, 512, 512}, {1060, 41, 126},  {1070, 26, 80},   {1080, 41, 126},
    {1090, 26, 80},   {1100, 382, 512}, {1111, 123, 48},  {1112, 123, 48},  {1120, 308, 309},
    {1130, 382, 512}, {1141, 79, 94},   {1142, 79, 94},   {1151, 81, 87},   {1152, 81, 87},
    {1153, 282, 45},  {1154, 292, 33},  {1160, 640, 480}, {1170, 256, 256}, {1180, 127, 40},
    {1190, 256, 256}, {1200, 256, 256}, {1210, 127, 40},  {1220, 256, 256}, {1230, 256, 256},
    {1240, 127, 40},  {1250, 256, 256}, {1260, 256, 256}, {1270, 127, 40},  {1280, 256, 256},
    {1290, 256, 256}, {1300, 127, 40},  {1310, 256, 256}, {1320, 501, 729}, {1330, 80, 256},
    {1331, 80, 256},  {1332, 80, 256},  {1335, 80, 256},  {1336, 80, 256},  {1337, 80, 256},
    {1340, 512, 512}, {1345, 156, 17},  {1350, 512, 512}, {1355, 512, 512}, {1360, 209, 16},
    {1365, 512, 512},
};

TEST_F(VeskaPanel, EveryPictureHasItsSizeAndPaletteDepth) {
    for (const Picture& p : panel_pictures) {
        SCOPED_TRACE(p.id);
        expect_bitmap(module, p.id, p.width, p.height, 8);
    }
}

}  // namespace
}  // namespace bench::testing
