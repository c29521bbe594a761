// Tests of the artwork generator: what the builds embed must have exactly
// the stated sizes and formats, masks must be black where the moving
// bitmaps show, and dial marks must stand where the needles point.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "font_caches.h"
#include "pictures.h"
#include "resource_list.h"
#include "resource_report.h"
#include "sounds.h"

namespace {

// Does no bounds check, so a test has to establish the size of the buffer before reading fields
// from it.
std::uint32_t le32(const std::vector<unsigned char>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t le16(const std::vector<unsigned char>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// The pixel (x, y), top row first, of a BMP file as the generator writes it.
art::Rgb pixel(const std::vector<unsigned char>& bmp, int x, int y) {
    // Takes the size from the file's own header, so callers need not pass it. The coordinates are
    // not checked against it.
    const int width = static_cast<int>(le32(bmp, 18)), height = static_cast<int>(le32(bmp, 22));
    const int bits = le16(bmp, 28);
    // Rows are padded to a multiple of four bytes: 17 pixels at 8 bits take 20 bytes, and 31
    // pixels at 24 bits take 93 rounded up to 96.
    const std::size_t row = ((width * bits / 8) + 3) & ~3u;
    // Rows are stored bottom first, so y = 0 reads the last row in the file. Offset 10 of the
    // header says where the pixels start.
    const std::size_t at = le32(bmp, 10) + row * (height - 1 - y) + x * (bits / 8);
    if (bits == 24) return {bmp[at + 2], bmp[at + 1], bmp[at]};
    // The palette follows the 14-byte file header and the 40-byte info header, with four bytes per
    // entry in the order blue, green, red, unused.
    const std::size_t entry = 54 + 4 * bmp[at];
    return {bmp[entry + 2], bmp[entry + 1], bmp[entry]};
}

// Matches exact zero only. The drawings treat pure black as transparent, so a colour as dark as
// (1, 1, 1) still counts as paint.
bool is_black(art::Rgb c) { return c.r == 0 && c.g == 0 && c.b == 0; }
// The weights add up to ten, so the result stays within 0 to 255. White gives 255, yellow 204 and
// pure red only 76.
int luma(art::Rgb c) { return (c.r * 3 + c.g * 5 + c.b * 2) / 10; }

// Keeps only the file bytes. A test that needs to know whether the module's table supplied the
// picture has to call draw_bitmap itself.
std::vector<unsigned char> draw(const std::string& module, std::uint32_t id, int w, int h, int bits = 8) {
    return art::draw_bitmap(module, {id, w, h, bits}).file;
}

// --- bitmaps: sizes and depths ----------------------------------------------

struct BmpCase {
    int width, height, bits;
};

TEST(BitmapFiles, HeadersAndSizesAreExactForEveryRowPadding) {
    // The widths vary the row padding: 17 bytes need three more, 390 pixels at 24 bits make 1170
    // bytes and need two, and 256 pixels make 768 and need none.
    for (const BmpCase& c : {BmpCase{1, 1, 8}, BmpCase{17, 65, 8}, BmpCase{9, 4, 8}, BmpCase{30, 65, 8},
                             BmpCase{31, 125, 24}, BmpCase{15, 152, 24}, BmpCase{390, 368, 24}, BmpCase{256, 256, 24}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bits));
        // No module has this name, so the plain framed picture is drawn and any size can be asked
        // for.
        const auto bmp = draw("no_such_module", 7, c.width, c.height, c.bits);
        const std::size_t row = ((c.width * c.bits / 8) + 3) & ~3u;
        const std::size_t palette = c.bits == 8 ? 1024 : 0;
        // Has to be an ASSERT, since the header reads below would run off a short buffer. For 17 x
        // 65 at 8 bits the sum is 14 + 40 + 1024 + 20 * 65 = 2378.
        ASSERT_EQ(bmp.size(), 14 + 40 + palette + row * c.height);
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        EXPECT_EQ(le32(bmp, 2), bmp.size());
        EXPECT_EQ(le32(bmp, 10), 14 + 40 + palette);
        EXPECT_EQ(le32(bmp, 14), 40u);
        EXPECT_EQ(le32(bmp, 18), static_cast<std::uint32_t>(c.width));
        EXPECT_EQ(le32(bmp, 22), static_cast<std::uint32_t>(c.height));  // bottom-up
        EXPECT_EQ(le16(bmp, 28), c.bits);
        EXPECT_EQ(le32(bmp, 30), 0u);  // uncompressed
        EXPECT_EQ(le32(bmp, 34), row * c.height);
    }
}

// Black is the transparent colour, so a picture without a single black pixel is opaque. The check
// on from_table also proves that the id really is missing from the module's table.
TEST(BitmapFiles, AnIdWithoutADrawingGetsAnOpaquePictureOfTheListedSize) {
    const art::DrawnBitmap drawn = art::draw_bitmap("toral_mainpanel", {9999, 40, 30, 8});
    EXPECT_FALSE(drawn.from_table);
    EXPECT_EQ(le32(drawn.file, 18), 40u);
    EXPECT_EQ(le32(drawn.file, 22), 30u);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_FALSE(is_black(pixel(drawn.file, x, y))) << x << "," << y;
}

// Asks for each picture at the size its own table gives, so a new module or picture is covered as
// soon as it is registered, without a change here.
TEST(BitmapFiles, EveryPictureOfEveryModuleIsDrawnAtItsSizeAndDepth) {
    int pictures = 0;
    for (const std::string& module : art::modules_with_pictures()) {
        ASSERT_FALSE(art::pictures_of(module).empty()) << module;
        for (const art::Picture& p : art::pictures_of(module)) {
            SCOPED_TRACE(module + " " + std::to_string(p.id));
            const art::DrawnBitmap drawn = art::draw_bitmap(module, {p.id, p.width, p.height, p.bits});
            ASSERT_TRUE(drawn.from_table);
            EXPECT_EQ(le32(drawn.file, 18), static_cast<std::uint32_t>(p.width));
            EXPECT_EQ(le32(drawn.file, 22), static_cast<std::uint32_t>(p.height));
            EXPECT_EQ(le16(drawn.file, 28), p.bits);
            // Only 8-bit files carry a palette. Its entries store blue first, hence the descending
            // offsets 56, 55, 54 for red, green and blue.
            if (p.bits == 8) {
                // Index 0 is the transparent black; no other colour is black,
                // so dark paint never turns transparent.
                EXPECT_TRUE(is_black({drawn.file[56], drawn.file[55], drawn.file[54]}));
                for (int i = 1; i < 256; ++i)
                    ASSERT_FALSE(is_black({drawn.file[54 + 4 * i + 2], drawn.file[54 + 4 * i + 1], drawn.file[54 + 4 * i]}))
                        << "palette entry " << i;
            }
            ++pictures;
        }
    }
    // Without this the test would pass with nothing checked if no module had been linked in.
    EXPECT_GT(pictures, 0);
}

// --- masks --------------------------------------------------------------------

struct MaskCase {
    const char* module;
    std::uint32_t id;
    int width, height;
    // Both points are in the mask's own pixels, counted from its top left corner.
    int shown_x, shown_y;    // where the moving bitmap shows: pure black
    int hidden_x, hidden_y;  // outside the window: not black
};

TEST(Masks, AreBlackWhereTheMovingBitmapShowsAndOnlyBlackOrWhite) {
    // The sizes have to agree with the module's table, because draw passes them on as the listed
    // size.
    const MaskCase cases[] = {
        {"toral_mainpanel", 1301, 512, 521, 260, 256, 5, 5},      // horizon card window
        {"toral_mainpanel", 4201, 512, 512, 272, 200, 272, 300},  // forward bar above its start line
        {"veska_mainpanel", 1021, 512, 512, 238, 255, 5, 5},
        {"navcompass", 9286, 150, 150, 75, 75, 2, 2},
        {"navcompass", 14086, 115, 115, 57, 57, 1, 1},
        {"navcompass", 13318, 200, 80, 100, 52, 100, 10},         // heading strip's band
        {"navcompass", 13841, 11, 45, 5, 22, 5, 3},               // the drum's reading cell
        {"jetgauges", 4481, 232, 232, 116, 14, 116, 116},         // limit marker ring
        {"jetgauges", 4593, 150, 55, 75, 27, 2, 2},               // the ball at rest
        {"jetgauges", 4689, 28, 25, 14, 12, 14, 12},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(std::string(c.module) + " " + std::to_string(c.id));
        const auto bmp = draw(c.module, c.id, c.width, c.height);
        EXPECT_TRUE(is_black(pixel(bmp, c.shown_x, c.shown_y)));
        // This case gives the same point as shown and hidden, so the second check would contradict
        // the first.
        if (c.id != 4689) {  // the flow drums' window is black all over
            EXPECT_FALSE(is_black(pixel(bmp, c.hidden_x, c.hidden_y)));
        }
        // Scans the whole mask, so even one grey pixel from a smoothed edge fails. The assertion
        // stops at the first one instead of reporting thousands.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const art::Rgb p = pixel(bmp, x, y);
                ASSERT_TRUE(is_black(p) || (p.r == 255 && p.g == 255 && p.b == 255)) << x << "," << y;
            }
    }
}

TEST(Masks, TheSlipBallsTubeHoldsTheBallAcrossItsWholeTravel) {
    // The ball turns about (115, 32) by 0.151515° per unit and shifts by -0.5
    // per unit of sideslip, limited to ±80; the mask sits at (40, 110).
    const auto bmp = draw("jetgauges", 4593, 150, 55);
    // Steps through 17 positions including both limits.
    for (double v = -80; v <= 80; v += 10) {
        const double swing = v * 0.151515 * M_PI / 180;
        // At rest the ball is at (115, 137) in the gauge, which is (75, 27) in the mask, its
        // middle. At 80 the turn is about 12.1° and the ball stands at (13, 25), still inside the
        // 150-pixel width; at -80 it stands at x = 137.
        const int x = static_cast<int>(std::lround(115 - 0.5 * v - 105 * std::sin(swing))) - 40;
        const int y = static_cast<int>(std::lround(32 + 105 * std::cos(swing))) - 110;
        EXPECT_TRUE(is_black(pixel(bmp, x, y))) << "sideslip " << v;
    }
}

// The Toral low-speed indicator's bars start on four lines the module
// fixes about the centre, none the same distance from it: bare, the cross
// was lopsided. Each bar must grow from an edge of the centre plate the
// cover paints, with no bare face between: along its window's start line
// (the side of its mask's black it grows from), across the bar's paint
// (its texture, as wide as the window), the pixel just beyond the line
// towards the centre is painted on the cover.
TEST(Masks, TheLowSpeedBarsEachGrowFromAnEdgeOfTheCentrePlate) {
    const auto cover = draw("toral_mainpanel", 4300, 512, 512);
    enum class Start { bottom, top, right, left };
    struct Bar {
        const char* what;
        std::uint32_t mask, texture;
        int texture_width, texture_height;
        Start start;
    };
    for (const Bar& bar : {Bar{"forward", 4201, 4200, 32, 464, Start::bottom},
                           Bar{"rearward", 4211, 4210, 45, 305, Start::top},
                           Bar{"left", 4221, 4220, 240, 44, Start::right},
                           Bar{"right", 4231, 4230, 244, 50, Start::left}}) {
        SCOPED_TRACE(bar.what);
        const auto mask = draw("toral_mainpanel", bar.mask, 512, 512);
        int left = 512, top = 512, right = -1, bottom = -1;  // the window's black, inclusive
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                if (is_black(pixel(mask, x, y))) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, left);
        const bool sideways = bar.start == Start::left || bar.start == Start::right;
        // The bar's paint across it: the texture's painted rows (sideways)
        // or columns.
        const auto texture = draw("toral_mainpanel", bar.texture, bar.texture_width, bar.texture_height);
        std::vector<bool> painted(sideways ? bar.texture_height : bar.texture_width, false);
        for (int y = 0; y < bar.texture_height; ++y)
            for (int x = 0; x < bar.texture_width; ++x)
                if (!is_black(pixel(texture, x, y))) painted[sideways ? y : x] = true;
        ASSERT_EQ(static_cast<int>(painted.size()), sideways ? bottom - top + 1 : right - left + 1);
        int bare = 0, along = 0;
        for (int i = 0; i < static_cast<int>(painted.size()); ++i) {
            if (!painted[i]) continue;
            ++along;
            if (sideways) bare += is_black(pixel(cover, bar.start == Start::left ? left - 1 : right + 1, top + i));
            else bare += is_black(pixel(cover, left + i, bar.start == Start::top ? top - 1 : bottom + 1));
        }
        EXPECT_GT(along, 10);
        EXPECT_EQ(bare, 0) << "of " << along << " pixels across the bar";
    }
}

// --- dial marks -----------------------------------------------------------------

struct Mark {
    // Kept as fractions because some points are computed from an angle; they are rounded only when
    // a pixel is looked up.
    double x, y;
};
struct DialCase {
    const char* module;
    std::uint32_t id;
    int width, height, bits;
    std::vector<Mark> points;  // where the needle tip stands for a value
};

// A scale mark is bright paint; it ends on the point, so the point or a
// neighbour is painted.
bool marked(const std::vector<unsigned char>& bmp, Mark m) {
    // The search covers the nine pixels around the rounded point. A point must therefore lie at
    // least one pixel inside the bitmap, since pixel does not check its coordinates.
    const int cx = static_cast<int>(std::lround(m.x)), cy = static_cast<int>(std::lround(m.y));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const art::Rgb p = pixel(bmp, cx + dx, cy + dy);
            // The threshold passes white and yellow marks but not a dark dial background or pure
            // red paint.
            if (!is_black(p) && luma(p) > 150) return true;
        }
    return false;
}

// Angles start at the right and grow clockwise, because y runs downwards: 0 is right, 90 is below
// the pivot and -90 is above it.
Mark turned(double px, double py, double radius, double degrees) {
    return {px + radius * std::cos(degrees * M_PI / 180), py + radius * std::sin(degrees * M_PI / 180)};
}

TEST(DialFaces, ScaleMarksStandOnTheCalibrationPoints) {
    const DialCase cases[] = {
        {"toral_mainpanel", 1700, 256, 256, 24, {{125, 28}, {121, 210}, {105, 27}}},
        {"toral_mainpanel", 1900, 256, 256, 8,
         {{210, 113}, {184, 171}, {97, 204}, {44, 176}, {26, 114}, {53, 52}, {110, 22}, {195, 54}}},
        {"toral_mainpanel", 2600, 369, 380, 8,
         {{188, 45}, {258, 63}, {309, 116}, {325, 185}, {302, 251}, {249, 295}, {180, 303}, {116, 275}, {73, 217},
          {66, 147}, {98, 87}}},
        {"toral_mainpanel", 3000, 231, 256, 8, {{184, 54}, {199, 147}, {121, 199}, {38, 157}, {35, 65}, {116, 22}}},
        {"toral_mainpanel", 3300, 231, 256, 8, {{184, 54}, {199, 147}, {121, 199}, {38, 157}, {35, 65}, {116, 22}}},
        {"toral_mainpanel", 3900, 256, 256, 8, {{39, 145}, {233, 140}}},
        {"toral_mainpanel", 4100, 512, 512, 8, {{135, 409}, {91, 356}, {67, 291}, {66, 221}, {88, 155}}},
        {"toral_mainpanel", 4520, 512, 512, 8, {{132, 128}, {259, 101}, {382, 132}}},
        {"toral_mainpanel", 4700, 256, 256, 8,
         {{36, 162}, {64, 70}, {106, 49}, {141, 47}, {170, 54}, {194, 70}, {216, 99}}},
        {"veska_mainpanel", 1170, 256, 256, 8, {{51, 203}, {205, 203}}},
        {"veska_mainpanel", 1230, 256, 256, 8, {{19, 128}, {227, 175}}},
        {"veska_mainpanel", 1340, 512, 512, 8, {{173, 369}, {177, 93}, {436, 227}}},
        {"veska_mainpanel", 1355, 512, 512, 8, {{45, 334}, {256, 28}, {465, 234}}},
        {"jetgauges", 4549, 226, 226, 8, {{91, 201}, {28, 150}, {28, 70}, {91, 19}, {172, 39}, {205, 119}, {196, 150}}},
        {"fuelsystem", 4130, 300, 300, 8,
         {{47, 182}, {54, 141}, {87, 94}, {118, 82}, {178, 80}, {201, 89}, {217, 99}, {229, 112}, {239, 128},
          {246, 142}, {250, 169}, {251, 182}, {53, 151}, {76, 108}, {100, 90}, {124, 81}, {146, 77}, {170, 79},
          {189, 85}, {205, 93}, {215, 100}, {226, 110}}},
        {"powerplant", 4224, 226, 226, 8,
         {{24, 153}, {18, 110}, {24, 80}, {54, 34}, {72, 18}, {135, 18}, {174, 38}, {202, 78}, {208, 120},
          {202, 154}}},
        {"powerplant", 4384, 226, 226, 8,
         {{29, 70}, {56, 35}, {76, 20}, {131, 20}, {169, 38}, {198, 71}, {207, 131}}},
        {"powerplant", 4432, 226, 226, 8,
         {{174, 52}, {199, 94}, {196, 142}, {124, 200}, {40, 163}, {24, 119}, {33, 72}, {66, 38}, {88, 26},
          {113, 22}, {158, 36}}},
        // Needles without a table: marks where the callback's angle turns them.
        {"jetgauges", 4357, 200, 200, 8,
         {turned(99, 99, 72, -43.2), turned(99, 99, 72, 50 * 3.132 - 43.2), turned(99, 99, 72, 270)}},
        {"toral_mainpanel", 2200, 256, 302, 8,
         {turned(137, 128, 108, -97.2), turned(137, 128, 108, 0.36 * 500 - 97.2)}},
        {"veska_mainpanel", 1050, 512, 512, 8,
         {turned(139, 232, 108, -90 - 135), turned(139, 232, 108, -90 + 600 * 0.225 - 135),
          turned(372, 232, 108, -90 + 135)}},
    };
    for (const DialCase& c : cases) {
        SCOPED_TRACE(std::string(c.module) + " " + std::to_string(c.id));
        const auto bmp = draw(c.module, c.id, c.width, c.height, c.bits);
        for (const Mark& m : c.points) EXPECT_TRUE(marked(bmp, m)) << "no mark at (" << m.x << ", " << m.y << ")";
    }
}

TEST(DialFaces, NeedlesPointAlongTheirDrawnDirectionFromThePivot) {
    struct NeedleCase {
        const char* module;
        std::uint32_t id;
        int width, height, bits;
        // The two points together test the shape: a bitmap painted all over would pass the first
        // check and fail the second.
        Mark along;   // a point on the needle, away from the pivot
        Mark across;  // a point beside it, which must stay transparent
    };
    // In the horizontal needles the points share a column, and in the vertical ones a row, so only
    // the distance from the needle's axis differs.
    const NeedleCase cases[] = {
        {"toral_mainpanel", 1800, 138, 17, 8, {120, 8}, {120, 1}},    // along +x
        {"toral_mainpanel", 2400, 142, 19, 8, {130, 9}, {130, 1}},    // altimeter hands point right
        {"toral_mainpanel", 4802, 15, 152, 24, {8, 20}, {1, 20}},     // clock hands point up
        {"veska_mainpanel", 1060, 41, 126, 8, {20, 20}, {2, 20}},
        {"fuelsystem", 4132, 103, 14, 8, {95, 7}, {95, 1}},
    };
    for (const NeedleCase& c : cases) {
        SCOPED_TRACE(std::string(c.module) + " " + std::to_string(c.id));
        const auto bmp = draw(c.module, c.id, c.width, c.height, c.bits);
        // Any colour but pure black will do here, since needles are not all bright. How light a
        // mark is matters only for dial faces.
        EXPECT_FALSE(is_black(pixel(bmp, static_cast<int>(c.along.x), static_cast<int>(c.along.y))));
        EXPECT_TRUE(is_black(pixel(bmp, static_cast<int>(c.across.x), static_cast<int>(c.across.y))));
    }
}

// A needle pivoted on its bitmap's edge keeps only half its round root, and
// nothing is laid over it: the face beneath carries a boss about the pivot
// (its scales' centre), so that the needle turns on a pivot a pilot sees.
// All round the pivot, out to two pixels past the needle's root, the face
// is lighter than its matte paint.
TEST(DialFaces, ANeedlePivotedOnItsEdgeTurnsOnABossOfTheFace) {
    struct BossCase {
        const char* module;
        std::uint32_t needle;
        int needle_width, needle_height;
        std::uint32_t face;
        int face_width, face_height;
    };
    for (const BossCase& c : {BossCase{"toral_mainpanel", 4710, 86, 8, 4700, 256, 256}}) {
        SCOPED_TRACE(std::string(c.module) + " " + std::to_string(c.face));
        const auto needle = draw(c.module, c.needle, c.needle_width, c.needle_height);
        int root = 0;  // the needle's painted pixels on the pivot's edge
        for (int y = 0; y < c.needle_height; ++y) root += !is_black(pixel(needle, 0, y));
        ASSERT_GT(root, 0) << "the needle is not pivoted on its left edge";
        art::draw_bitmap(c.module, {c.face, c.face_width, c.face_height, 8});
        const art::PictureRecord* face = nullptr;
        for (const art::PictureRecord& r : art::drawn_records(c.module))
            if (r.id == c.face) face = &r;
        ASSERT_TRUE(face != nullptr && !face->scales.empty());
        const art::Pt pivot = face->scales.front().pivot;
        const auto bmp = draw(c.module, c.face, c.face_width, c.face_height);
        const double reach = root / 2.0 + 2;
        int bare = 0;
        for (int y = static_cast<int>(pivot.y - reach); y <= static_cast<int>(pivot.y + reach); ++y)
            for (int x = static_cast<int>(pivot.x - reach); x <= static_cast<int>(pivot.x + reach); ++x)
                if (std::hypot(x + 0.5 - pivot.x, y + 0.5 - pivot.y) <= reach) bare += luma(pixel(bmp, x, y)) < 40;
        EXPECT_EQ(bare, 0) << "pixels of bare face within " << reach << " of the pivot";
    }
}

// The compass control panel's latitude dial turns 3.5 degrees a degree:
// its 0 to 90 spans 315 degrees, and 90 stands 45 degrees before 0, where
// it read as the number before 0. A rail along the ticks' feet runs the
// scale's whole span and nothing is painted in the gap: on every ray from
// the centre within the scale's span, the band just inside the ticks' outer
// ends (from 84 to 95 hundredths of their radius) holds paint, and on no
// ray of the gap (clear of its two stops) does it.
TEST(DialFaces, TheLatitudeRailRunsTheScaleAndLeavesItsGapBare) {
    const auto bmp = draw("navcompass", 14085, 256, 256);
    const art::PictureRecord* dial = nullptr;
    for (const art::PictureRecord& r : art::drawn_records("navcompass"))
        if (r.id == 14085) dial = &r;
    ASSERT_TRUE(dial != nullptr && !dial->scales.empty());
    const art::ScaleRecord& scale = dial->scales.front();
    const art::MarkRecord& zero = scale.marks.front();
    const art::MarkRecord& ninety = scale.marks.back();
    ASSERT_EQ(zero.value, 0);
    ASSERT_EQ(ninety.value, 90);
    const double radius = std::hypot(zero.x - scale.pivot.x, zero.y - scale.pivot.y);
    const auto painted_on_ray = [&](double deg) {
        for (double r = radius * 0.84; r <= radius * 0.95; r += 0.5) {
            const int x = static_cast<int>(scale.pivot.x + std::cos(deg * M_PI / 180) * r);
            const int y = static_cast<int>(scale.pivot.y + std::sin(deg * M_PI / 180) * r);
            if (luma(pixel(bmp, x, y)) > 120) return true;
        }
        return false;
    };
    // The scale runs anticlockwise from 0 to 90 (its angles fall), the gap
    // clockwise from 90 on to 0.
    const double span = zero.angle_deg - ninety.angle_deg;
    ASSERT_NEAR(span, 315, 1);
    for (double d = 0; d <= span; d += 0.5) EXPECT_TRUE(painted_on_ray(zero.angle_deg - d)) << "scale, " << d << "°";
    for (double d = 8; d <= 360 - span - 8; d += 0.5)
        EXPECT_FALSE(painted_on_ray(ninety.angle_deg - d)) << "gap, " << d << "° on from 90";
}

// --- needles turned without smoothing ------------------------------------------

// The host turns a needle whose image flags lack smoothing by taking the
// nearest pixel (as the simulator does). Such a needle must still read as
// one straight needle at any angle: turned so, its light paint runs without
// a gap from its root to its tip along a straight line through the pivot.
struct Turned {
    double gap_station = -1;  // the first distance from the pivot with no paint on the axis, or -1
    double offset = 0;        // how far the paint's middle (across it) lies from the axis, on average
    double crooked = 0;       // the largest distance of the paint's middle from one straight line
};

Turned turn_nearest(const art::RgbImage& needle, art::Pt pivot, double direction_deg, double turn_deg) {
    // The needle's length: the furthest painted pixel along its direction.
    const double d = direction_deg * M_PI / 180;
    double length = 0;
    for (int y = 0; y < needle.height; ++y)
        for (int x = 0; x < needle.width; ++x)
            if (!is_black(needle.pixels[static_cast<std::size_t>(y) * needle.width + x]))
                length = std::max(length, (x + 0.5 - pivot.x) * std::cos(d) + (y + 0.5 - pivot.y) * std::sin(d));
    const int side = static_cast<int>(2 * length) + 16;
    cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, needle.width, needle.height);
    auto* src = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(source));
    const int src_stride = cairo_image_surface_get_stride(source) / 4;
    for (int y = 0; y < needle.height; ++y)
        for (int x = 0; x < needle.width; ++x) {
            const art::Rgb c = needle.pixels[static_cast<std::size_t>(y) * needle.width + x];
            src[y * src_stride + x] = is_black(c) ? 0 : 0xFF000000u | c.r << 16 | c.g << 8 | c.b;
        }
    cairo_surface_mark_dirty(source);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(out);
    cairo_translate(cr, side / 2.0, side / 2.0);
    cairo_rotate(cr, turn_deg * M_PI / 180);
    cairo_set_source_surface(cr, source, -pivot.x, -pivot.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(out);
    // The light paint by its distance along the turned axis and across it.
    const double a = (direction_deg + turn_deg) * M_PI / 180;
    const int stations = static_cast<int>(length);
    std::vector<double> low(stations + 1, 1e9), high(stations + 1, -1e9), nearest(stations + 1, 1e9);
    const auto* px = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(out));
    const int stride = cairo_image_surface_get_stride(out) / 4;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const std::uint32_t p = px[y * stride + x];
            if ((p >> 24) == 0) continue;
            const art::Rgb c{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                             static_cast<std::uint8_t>(p)};
            if (luma(c) < 100) continue;
            const double dx = x + 0.5 - side / 2.0, dy = y + 0.5 - side / 2.0;
            const double along = dx * std::cos(a) + dy * std::sin(a), across = -dx * std::sin(a) + dy * std::cos(a);
            const int k = static_cast<int>(std::lround(along));
            if (k < 0 || k > stations || std::fabs(across) > 8) continue;
            low[k] = std::min(low[k], across);
            high[k] = std::max(high[k], across);
            nearest[k] = std::min(nearest[k], std::fabs(across));
        }
    cairo_surface_destroy(out);
    cairo_surface_destroy(source);
    Turned t;
    // From a quarter of the way out (past any hub) to the tip's point.
    std::vector<std::pair<double, double>> middle;
    for (int k = stations / 4; k <= stations - 4; ++k) {
        if (nearest[k] > 1.5) {
            if (t.gap_station < 0) t.gap_station = k;
            continue;
        }
        middle.push_back({k, (low[k] + high[k]) / 2});
    }
    // The straight line nearest the paint's middle (least squares).
    double sk = 0, sm = 0, skk = 0, skm = 0;
    for (auto [k, m] : middle) sk += k, sm += m, skk += k * k, skm += k * m;
    const double n = static_cast<double>(middle.size());
    const double slope = n > 1 ? (n * skm - sk * sm) / (n * skk - sk * sk) : 0, at0 = n > 0 ? (sm - slope * sk) / n : 0;
    for (auto [k, m] : middle) t.crooked = std::max(t.crooked, std::fabs(m - (at0 + slope * k)));
    t.offset = n > 0 ? std::fabs(sm / n) : 0;
    return t;
}

TEST(UnsmoothedNeedles, ReadAsOneStraightNeedleAtEveryAngle) {
    struct Case {
        const char* module;
        std::uint32_t id;
        int width, height;
    };
    // The needles whose elements the host turns without smoothing.
    const Case cases[] = {
        {"veska_mainpanel", 1040, 46, 135}, {"veska_mainpanel", 1060, 41, 126}, {"veska_mainpanel", 1070, 26, 80},
        {"veska_mainpanel", 1154, 292, 33}, {"veska_mainpanel", 1180, 127, 40}, {"veska_mainpanel", 1345, 156, 17},
        {"veska_mainpanel", 1360, 209, 16},
    };
    for (const Case& c : cases) {
        const art::DrawnBitmap drawn = art::draw_bitmap(c.module, {c.id, c.width, c.height, 8});
        const art::PictureRecord* record = nullptr;
        for (const art::PictureRecord& r : art::drawn_records(c.module))
            if (r.id == c.id) record = &r;
        ASSERT_TRUE(record != nullptr && record->needle.drawn) << c.id;
        for (double turn : {0.0, 7.0, 23.0, 38.0, 45.0, 61.0, 90.0, 119.0, 152.0, 197.0, 246.0, 313.0}) {
            SCOPED_TRACE(std::string(c.module) + " " + std::to_string(c.id) + " turned " + std::to_string(turn));
            const Turned t = turn_nearest(drawn.shown, record->needle.pivot, record->needle.direction_deg, turn);
            EXPECT_LT(t.gap_station, 0) << "no paint on the needle's axis " << t.gap_station << " px from the pivot";
            EXPECT_LE(t.offset, 1.5) << "the needle stands beside its pivot";
            EXPECT_LE(t.crooked, 1.25) << "the needle is not straight";
        }
    }
}

// A hairline broken up by the nearest pixel fails the check; a needle of
// a few pixels' width passes.
TEST(UnsmoothedNeedles, TheCheckSeesAHairlineBreakUp) {
    struct Case {
        double width;
        bool reads;
    };
    for (const Case& k : {Case{0.6, false}, Case{3.0, true}}) {
        SCOPED_TRACE(k.width);
        art::Canvas canvas(100, 11);
        art::line(canvas.cr(), {2, 5.5}, {98, 5.5}, k.width, art::paint::needle);
        bool all_read = true;
        for (double turn : {0.0, 23.0, 45.0, 61.0})
            all_read = all_read && turn_nearest(canvas.to_rgb(), {2, 5.5}, 0, turn).gap_station < 0;
        EXPECT_EQ(all_read, k.reads);
    }
}

// --- needles that share a pivot ------------------------------------------------

// The two needles of a dual instrument turn about one pivot: each must be
// told from the other at a glance, by its paint or by its length.
struct NeedleLook {
    art::Rgb paint;  // the mean colour of its light paint
    double length;   // the furthest painted pixel from its pivot
};

NeedleLook look_of(const std::string& module, std::uint32_t id, int width, int height) {
    const art::DrawnBitmap drawn = art::draw_bitmap(module, {id, width, height, 8});
    const art::PictureRecord* record = nullptr;
    for (const art::PictureRecord& r : art::drawn_records(module))
        if (r.id == id) record = &r;
    const art::Pt pivot = record != nullptr ? record->needle.pivot : art::Pt{0, 0};
    double r = 0, g = 0, b = 0, n = 0, length = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const art::Rgb c = drawn.shown.pixels[static_cast<std::size_t>(y) * width + x];
            if (is_black(c)) continue;
            length = std::max(length, std::hypot(x + 0.5 - pivot.x, y + 0.5 - pivot.y));
            if (luma(c) < 100) continue;
            r += c.r, g += c.g, b += c.b, n += 1;
        }
    n = std::max(n, 1.0);
    return {{static_cast<std::uint8_t>(r / n), static_cast<std::uint8_t>(g / n), static_cast<std::uint8_t>(b / n)},
            length};
}

TEST(PairedNeedles, DifferInPaintOrLength) {
    struct Pair {
        const char* module;
        const char* instrument;
        std::uint32_t first, second;
        int width, height;
    };
    const Pair pairs[] = {
        {"jetgauges", "АУАСП", 4485, 4533, 100, 19},
        {"jetgauges", "ИТЭ-2, engines 1 and 2", 4373, 4368, 113, 13},
        {"jetgauges", "ИТЭ-2, engines 3 and 4", 4389, 4384, 113, 13},
        {"jetgauges", "УПРТ, engines 1 and 2", 4421, 4416, 113, 13},
        {"jetgauges", "УПРТ, engines 3 and 4", 4437, 4432, 113, 13},
        {"powerplant", "ИТЭ-2", 4480, 4464, 126, 14},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(std::string(p.module) + " " + p.instrument);
        const NeedleLook a = look_of(p.module, p.first, p.width, p.height);
        const NeedleLook b = look_of(p.module, p.second, p.width, p.height);
        const int paint_apart = std::abs(a.paint.r - b.paint.r) + std::abs(a.paint.g - b.paint.g) +
                                std::abs(a.paint.b - b.paint.b);
        const double length_apart = std::fabs(a.length - b.length) / std::max(a.length, b.length);
        EXPECT_TRUE(paint_apart > 90 || length_apart > 0.15)
            << "paints " << paint_apart << " apart, lengths " << a.length << " and " << b.length;
    }
}

// --- texts -------------------------------------------------------------------

// The checks keep needles off a face's words by the boxes the generator
// records: each word's box must hold all its ink, turned words too, and a
// scale's numerals (set by the scale or by hand) are not among them.
TEST(TextRecords, HoldEachWordsInkAndLeaveOutTheScalesNumerals) {
    art::Canvas canvas(200, 200);
    // The recorder collects what is drawn between this call and end_recording, so every text under
    // test has to be drawn in between.
    art::begin_recording();
    art::text(canvas.cr(), {60, 40}, "ОБОРОТЫ", 12, art::paint::marking, art::Align::centre, true);
    art::text_rotated(canvas.cr(), {170, 150}, 90, "км/ч", 12, art::paint::marking, true);
    // The mapping returns its argument, so a value is its own angle and the numerals stand for 0
    // and 90.
    art::scale(canvas.cr(), art::turning({100, 100}, 60, 0, [](double v) { return v; }), {0, 90}, {},
               [](double v) { return art::number(v); });
    // A numeral set by hand; it must be missing from the recorded texts just like those of the
    // scale.
    art::numeral(canvas.cr(), {40, 160}, "450", 12, art::paint::marking);
    const art::Recording recorded = art::end_recording();
    // Asserted because the two entries are indexed next. A count of more than two would mean that
    // numerals had been recorded as words.
    ASSERT_EQ(recorded.texts.size(), 2u);
    EXPECT_EQ(recorded.texts[0].text, "ОБОРОТЫ");
    EXPECT_EQ(recorded.texts[1].text, "км/ч");
    const art::TextRecord& turned = recorded.texts[1];
    EXPECT_GT(turned.bottom - turned.top, turned.right - turned.left) << "a word turned upright stands taller than wide";
    const art::RgbImage rgb = canvas.to_rgb();
    for (const art::TextRecord& t : recorded.texts) {
        SCOPED_TRACE(t.text);
        EXPECT_LT(t.left, t.right);
        // Every painted pixel near the word lies inside its box (a pixel's
        // anti-aliased edge may reach one past it).
        const int x0 = static_cast<int>(t.left) - 6, x1 = static_cast<int>(t.right) + 6;
        // The search reaches six pixels beyond the box on each side. Looking only inside the box
        // could never find ink that sticks out.
        const int y0 = static_cast<int>(t.top) - 6, y1 = static_cast<int>(t.bottom) + 6;
        int inked = 0;
        for (int y = std::max(0, y0); y < std::min(200, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(200, x1); ++x) {
                const art::Rgb& c = rgb.pixels[static_cast<std::size_t>(y) * 200 + x];
                // Dim pixels count as background, which leaves out the faintest smoothing around
                // the letters.
                if (c.r + c.g + c.b < 200) continue;
                ++inked;
                EXPECT_TRUE(x >= t.left - 1 && x < t.right + 1 && y >= t.top - 1 && y < t.bottom + 1)
                    << "ink at (" << x << ", " << y << ") outside the box";
            }
        // Guards against a box that lies where nothing was painted, which would pass the loop
        // without a single check.
        EXPECT_GT(inked, 0);
    }
}

// --- numerals clear of the ticks -------------------------------------------------

// A numeral whose ink runs into a tick reads as another figure: 50 with a
// tick before it reads "−50", 80 with one after it "80−". The generator
// counts, for every numeral, its ink pixels on or beside a tick's ink.
TEST(Numerals, TheInkCheckSeesANumeralRunIntoATickAndOneClearOfIt) {
    struct Case {
        const char* what;
        double label_inset;
        bool touches;
    };
    for (const Case& k : {Case{"numeral on its tick's inner end", 0, true}, Case{"numeral inset clear", 14, false}}) {
        SCOPED_TRACE(k.what);
        art::Canvas canvas(120, 120);
        art::begin_recording();
        art::ScaleStyle style;
        style.label_inset = k.label_inset;
        art::scale(canvas.cr(), art::turning({60, 60}, 55, 0, [](double v) { return v; }), {0, 90, 180}, {},
                   [](double v) { return art::number(v); }, style);
        const art::Recording drawn = art::end_recording();
        ASSERT_EQ(drawn.numerals.size(), 3u);
        int touching = 0;
        for (const art::NumeralInk& n : drawn.numerals) touching += n.pixels_touching_marks;
        EXPECT_EQ(touching > 0, k.touches) << touching << " pixels touch";
    }
}

TEST(Numerals, StandClearOfEveryTickOnEveryDial) {
    for (const std::string module :
         {"jetgauges", "powerplant", "fuelsystem", "veska_mainpanel", "toral_mainpanel", "navcompass"}) {
        for (const art::Picture& p : art::pictures_of(module)) art::draw_bitmap(module, {p.id, p.width, p.height, p.bits});
        for (const art::PictureRecord& r : art::drawn_records(module))
            for (const art::NumeralInk& n : r.numerals)
                EXPECT_EQ(n.pixels_touching_marks, 0)
                    << module << " bitmap " << r.id << ": numeral \"" << n.label << "\" runs into a tick";
    }
}

// --- words beside what they name ------------------------------------------------

// A word reads as the caption of whatever stands nearest it. The direction
// finder's mode words stand round the mode knob's marks, above the two
// sets' lamps: each must be nearer its own mark than any other mark or
// lamp (РАМ, straight below the knob, once stood nearer the right lamp's
// rim and read as its caption).
TEST(Captions, StandNearerTheirOwnMarkThanAnyOtherControl) {
    struct Control {
        std::string what;
        art::Pt centre;
        double radius;
    };
    // The lit lamps' pictures (25 x 26) at (45, 131) and (230, 131).
    const std::vector<Control> lamps{{"left lamp", {57.5, 144}, 12.5}, {"right lamp", {242.5, 144}, 12.5}};
    struct Case {
        const char* module;
        std::uint32_t bitmap;
        std::vector<std::string> words;  // each the label of one of the picture's marks
        std::vector<Control> others;     // besides the other words' marks
    };
    for (const Case& k : {Case{"navcompass", 13568, {"ВЫКЛ", "КОМП", "АНТ", "РАМ"}, lamps}}) {
        for (const art::Picture& p : art::pictures_of(k.module))
            if (p.id == k.bitmap) art::draw_bitmap(k.module, {p.id, p.width, p.height, p.bits});
        const art::PictureRecord* drawn = nullptr;
        for (const art::PictureRecord& r : art::drawn_records(k.module))
            if (r.id == k.bitmap) drawn = &r;
        ASSERT_NE(drawn, nullptr) << k.module << " bitmap " << k.bitmap;
        std::vector<Control> marks;
        for (const art::ScaleRecord& scale : drawn->scales)
            for (const art::MarkRecord& m : scale.marks)
                if (std::find(k.words.begin(), k.words.end(), m.label) != k.words.end())
                    marks.push_back({m.label, {m.x, m.y}, 0});
        ASSERT_EQ(marks.size(), k.words.size());
        for (const std::string& word : k.words) {
            SCOPED_TRACE(std::string(k.module) + " " + std::to_string(k.bitmap) + " \"" + word + "\"");
            const art::NumeralInk* ink = nullptr;
            for (const art::NumeralInk& n : drawn->numerals)
                if (n.label == word) ink = &n;
            ASSERT_NE(ink, nullptr);
            // From the word's box to a control's edge.
            const auto gap = [ink](const Control& c) {
                const double dx = std::max({ink->left - c.centre.x, 0.0, c.centre.x - ink->right});
                const double dy = std::max({ink->top - c.centre.y, 0.0, c.centre.y - ink->bottom});
                return std::max(0.0, std::hypot(dx, dy) - c.radius);
            };
            std::vector<Control> others = k.others;
            double own = 0;
            for (const Control& m : marks) {
                if (m.what == word) own = gap(m);
                else others.push_back(m);
            }
            for (const Control& o : others)
                EXPECT_LT(own, gap(o)) << "nearer the " << o.what << " (" << gap(o) << " px) than its mark (" << own
                                       << " px)";
        }
    }
}

// --- compass cards' letters -----------------------------------------------------

// On a compass card the west letter З, in the numerals' white sans face, is
// the digit 3 of the 30 mark beside it. The cardinal letters are painted
// orange: each cardinal mark's ray from the card's centre crosses orange
// ink, no numbered mark's ray does.
TEST(CompassCards, CardinalLettersOrangeNumeralsNot) {
    struct Card {
        const char* module;
        std::uint32_t bitmap;
    };
    for (const Card& k : {Card{"toral_mainpanel", 4620}, Card{"navcompass", 9285}}) {
        SCOPED_TRACE(std::string(k.module) + " bitmap " + std::to_string(k.bitmap));
        art::DrawnBitmap drawn;
        for (const art::Picture& p : art::pictures_of(k.module))
            if (p.id == k.bitmap) drawn = art::draw_bitmap(k.module, {p.id, p.width, p.height, p.bits});
        ASSERT_TRUE(drawn.from_table);
        const art::RgbImage& image = drawn.shown;
        const art::PictureRecord* record = nullptr;
        for (const art::PictureRecord& r : art::drawn_records(k.module))
            if (r.id == k.bitmap) record = &r;
        ASSERT_NE(record, nullptr);
        ASSERT_FALSE(record->scales.empty());
        const art::ScaleRecord& card = record->scales.front();
        // Orange pixels within three pixels of the ray from the centre to
        // the mark's tick.
        const auto orange_along = [&](const art::MarkRecord& m) {
            const double dx = m.x - card.pivot.x, dy = m.y - card.pivot.y, length = std::hypot(dx, dy);
            int orange = 0;
            for (double t = 0; t < length; t += 1)
                for (double side = -3; side <= 3; side += 1) {
                    const int x = static_cast<int>(std::lround(card.pivot.x + dx * t / length - dy * side / length));
                    const int y = static_cast<int>(std::lround(card.pivot.y + dy * t / length + dx * side / length));
                    if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
                    const art::Rgb& c = image.pixels[static_cast<std::size_t>(y) * image.width + x];
                    orange += c.r > 180 && c.r - c.b > 110 && c.g + 50 < c.r;
                }
            return orange;
        };
        int cardinals = 0;
        for (const art::MarkRecord& m : card.marks) {
            SCOPED_TRACE("mark " + art::number(m.value));
            const bool cardinal = std::fmod(m.value, 90) == 0;
            cardinals += cardinal;
            if (cardinal) {
                EXPECT_GT(orange_along(m), 10);
            } else if (!m.label.empty()) {
                EXPECT_EQ(orange_along(m), 0);
            }
        }
        EXPECT_EQ(cardinals, 4);
    }
}

// --- edges blended with what lies beneath -----------------------------------------

// Markings painted over a face come out with their edges blended into the
// face (no jagged one-bit edge), while the picture stays see-through
// wherever nothing is painted, even over the face.
TEST(Layers, MarkingsOverAFaceHaveSmoothEdgesAndStaySeeThroughElsewhere) {
    const art::Colour face{0.1, 0.1, 0.1};
    const art::Painter beneath = [&](art::Canvas& c) { art::disc(c.cr(), {40, 40}, 39, face); };
    const art::Painter ring = [](art::Canvas& c) { art::ring(c.cr(), {40, 40}, 20.3, 24.6, {0.9, 0.9, 0.9}); };
    struct Case {
        const char* what;
        art::Painter paint;
        bool blended;
    };
    for (const Case& k : {Case{"alone", ring, false}, Case{"lying on the face", art::lying_on(beneath, ring), true}}) {
        SCOPED_TRACE(k.what);
        art::Canvas canvas(80, 80);
        k.paint(canvas);
        const art::RgbImage rgb = canvas.to_rgb();
        int between = 0, black = 0;
        for (const art::Rgb& c : rgb.pixels) {
            between += c.r > 40 && c.r < 200;  // neither face nor paint: an edge blended
            black += is_black(c);
        }
        EXPECT_EQ(between > 40, k.blended) << between << " blended edge pixels";
        // The face itself is not painted by the layer: see-through there.
        EXPECT_TRUE(is_black(rgb.pixels[40 * 80 + 40]));
        EXPECT_TRUE(is_black(rgb.pixels[40 * 80 + 8]));
        EXPECT_GT(black, 80 * 80 - 800);
    }
}

// --- drum strips ---------------------------------------------------------------

// The pixels of one cell of a vertical drum strip.
std::vector<art::Rgb> cell(const std::vector<unsigned char>& bmp, int width, int cell_height, int index) {
    // Cells are counted from the top: index 10 of a strip with 25-pixel cells covers rows 250 to
    // 274.
    std::vector<art::Rgb> out;
    for (int y = index * cell_height; y < (index + 1) * cell_height; ++y)
        for (int x = 0; x < width; ++x) out.push_back(pixel(bmp, x, y));
    return out;
}

// Compares as many pixels as the first cell has, so both must be the same size, as cells cut from
// one strip are.
bool same(const std::vector<art::Rgb>& a, const std::vector<art::Rgb>& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
    return true;
}

TEST(DrumStrips, HoldTheirDigitsInOrderWithTheWrapDigitsRepeated) {
    // Fuel counter drums: eleven 25-pixel cells, 0 to 9 and 0 again.
    const auto flow = draw("jetgauges", 4688, 28, 275);
    // Compares all 55 pairs. Only the first and last cell may match, so this catches a digit drawn
    // twice as well as a wrap digit that differs from the original.
    for (int i = 0; i < 10; ++i)
        for (int j = i + 1; j < 11; ++j)
            EXPECT_EQ(same(cell(flow, 28, 25, i), cell(flow, 28, 25, j)), i == 0 && j == 10) << i << " vs " << j;
    // Radio drums: twelve 15-pixel cells, 0, 9, 8 ... 1, 0, 9, so that the
    // y value 9 - digit brings the digit into the window's middle cell.
    const auto radio = draw("navcompass", 13840, 11, 180);
    // With twelve cells two pairs must match, 0 with 10 and 1 with 11, because both the 0 and the
    // 9 are repeated at the end. The other 64 pairs must differ.
    for (int i = 0; i < 11; ++i)
        for (int j = i + 1; j < 12; ++j)
            EXPECT_EQ(same(cell(radio, 11, 15, i), cell(radio, 11, 15, j)), j - i == 10) << i << " vs " << j;
}

// --- sounds -------------------------------------------------------------------

struct Chunk {
    std::string id;
    std::uint32_t size;
    std::size_t at;  // offset of its payload
};

// A walker of its own, separate from describe_wave, so the writer is not checked only by the code
// that reports on it.
std::vector<Chunk> chunks_of(const std::vector<unsigned char>& wav) {
    std::vector<Chunk> out;
    for (std::size_t at = 12; at + 8 <= wav.size();) {
        const std::uint32_t size = le32(wav, at + 4);
        out.push_back({std::string(wav.begin() + at, wav.begin() + at + 4), size, at + 8});
        // Skips the header, the payload and the padding byte that follows an odd size.
        at += 8 + size + (size & 1);
        // A chunk that claims to run past the end fails here, and the loop condition then ends the
        // walk.
        EXPECT_LE(at, wav.size());
    }
    return out;
}

// The sounds a module's resources.list names.
std::vector<art::SoundResource> listed_sounds(const std::string& module) {
    return art::read_resource_list(std::string(GAUGE_SOURCE_DIR) + "/modules/" + module + "/resources.list").sounds;
}

TEST(Sounds, EveryModuleSoundHasExactlyItsFormatAndSizes) {
    int sounds = 0;
    for (const std::string module : {"fuelsystem", "powerplant"}) {
        for (const art::SoundResource& s : listed_sounds(module)) {
            SCOPED_TRACE(module + " " + std::to_string(s.id));
            const auto wav = art::make_sound(s);
            ASSERT_EQ(wav.size(), s.file_bytes);
            EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
            EXPECT_EQ(le32(wav, 4), s.file_bytes - 8);
            EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
            const std::vector<Chunk> chunks = chunks_of(wav);
            ASSERT_GE(chunks.size(), 2u);
            EXPECT_EQ(chunks.front().id, "fmt ");
            EXPECT_EQ(chunks.front().size, s.fmt18 ? 18u : 16u);
            const std::size_t f = chunks.front().at;
            EXPECT_EQ(le16(wav, f), 1);  // PCM
            EXPECT_EQ(le16(wav, f + 2), s.channels);
            EXPECT_EQ(le32(wav, f + 4), static_cast<std::uint32_t>(s.rate));
            EXPECT_EQ(le16(wav, f + 12), s.channels * s.bits / 8);
            EXPECT_EQ(le32(wav, f + 8), static_cast<std::uint32_t>(s.rate * s.channels * s.bits / 8));
            EXPECT_EQ(le16(wav, f + 14), s.bits);
            bool fact = false;
            for (const Chunk& c : chunks)
                if (c.id == "fact") {
                    fact = true;
                    EXPECT_EQ(le32(wav, c.at), s.data_bytes / (s.channels * s.bits / 8));
                }
            EXPECT_EQ(fact, s.fact_chunk);
            EXPECT_EQ(chunks.back().id, "data");
            EXPECT_EQ(chunks.back().size, s.data_bytes);
            EXPECT_EQ(chunks.back().at + s.data_bytes, wav.size());
            ++sounds;
        }
    }
    EXPECT_EQ(sounds, 4);
}

TEST(Sounds, TheStatedFormatsAreTheOnesTheModulesPlay) {
    // fuelsystem: WAVE 12304, 1380 bytes, 8-bit mono 22050 Hz, 18-byte fmt,
    // fact, 1322 data bytes; powerplant: SOUND 12288/12304/12320.
    const auto fuel = listed_sounds("fuelsystem");
    ASSERT_EQ(fuel.size(), 1u);
    EXPECT_EQ(fuel[0].type, "WAVE");
    EXPECT_EQ(fuel[0].id, 12304u);
    EXPECT_EQ(fuel[0].file_bytes, 1380u);
    EXPECT_EQ(fuel[0].data_bytes, 1322u);
    EXPECT_EQ(art::describe_wave(art::make_sound(fuel[0]).data(), 1380),
              "PCM 8-bit mono 22050 Hz, 1322 data bytes, fmt 18 bytes, fact");
    const auto power = listed_sounds("powerplant");
    ASSERT_EQ(power.size(), 3u);
    const std::uint32_t ids[] = {12288, 12304, 12320}, files[] = {6572, 61424, 57332}, data[] = {6448, 61312, 57220};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(power[i].type, "SOUND");
        EXPECT_EQ(power[i].id, ids[i]);
        EXPECT_EQ(power[i].file_bytes, files[i]);
        EXPECT_EQ(power[i].data_bytes, data[i]);
        EXPECT_EQ(power[i].bits, 16);
        EXPECT_EQ(power[i].channels, 2);
    }
    EXPECT_EQ(art::sound_kind(fuel[0]), art::SoundKind::switch_click);
    EXPECT_EQ(art::sound_kind(power[0]), art::SoundKind::switch_click);
    EXPECT_EQ(art::sound_kind(power[1]), art::SoundKind::guard_open);
    EXPECT_EQ(art::sound_kind(power[2]), art::SoundKind::guard_close);
}

TEST(Sounds, AreAudibleAndEndQuietly) {
    for (const art::SoundResource& s : listed_sounds("powerplant")) {
        const auto wav = art::make_sound(s);
        const std::size_t data = wav.size() - s.data_bytes;
        int peak = 0;
        for (std::size_t at = data; at + 1 < wav.size(); at += 2)
            peak = std::max(peak, std::abs(static_cast<std::int16_t>(le16(wav, at))));
        EXPECT_GT(peak, 8000) << s.id;
        EXPECT_LT(std::abs(static_cast<std::int16_t>(le16(wav, wav.size() - 2))), 200) << s.id;
    }
}

TEST(Sounds, SizesThatCannotBeMetAreRefused) {
    // A file smaller than its chunks, and a gap too small for a padding chunk.
    const std::string click = "switch_click";
    EXPECT_THROW(art::make_sound({"WAVE", 1, 8, 1, 22050, 1000, 1000, false, false, click}), std::runtime_error);
    EXPECT_THROW(art::make_sound({"WAVE", 1, 8, 1, 22050, 1000, 1047, false, false, click}), std::runtime_error);
    EXPECT_EQ(art::make_sound({"WAVE", 1, 8, 1, 22050, 1000, 1044, false, false, click}).size(), 1044u);
    EXPECT_EQ(art::make_sound({"WAVE", 1, 8, 1, 22050, 1000, 1052, false, false, click}).size(), 1052u);
    // Samples of 16-bit stereo come in whole four-byte frames.
    EXPECT_THROW(art::make_sound({"SOUND", 1, 16, 2, 22050, 1002, 1046, false, false, click}), std::runtime_error);
    // A kind the generator cannot make.
    EXPECT_THROW(art::make_sound({"WAVE", 1, 8, 1, 22050, 1000, 1044, false, false, "horn"}), std::runtime_error);
}

TEST(ResourceReport, DescribesBitmapsByTheirHeader) {
    const auto bmp = draw("fuelsystem", 4178, 109, 109);
    // The describer expects the info header first, so the 14-byte file header is skipped in both
    // the pointer and the size.
    EXPECT_EQ(art::describe_bitmap(bmp.data() + 14, static_cast<unsigned>(bmp.size() - 14)), "109 x 109, 8-bit palette");
    // The second picture covers the other wording, in which the depth is given as a number and no
    // palette is mentioned.
    const auto clock = draw("toral_mainpanel", 4800, 390, 368, 24);
    EXPECT_EQ(art::describe_bitmap(clock.data() + 14, static_cast<unsigned>(clock.size() - 14)), "390 x 368, 24-bit");
}

}  // namespace
