// The turn indicator's slip ball ("Kutna_Brzina_Skretanja"): a pilot must
// see the ball at every slip, whatever the turn needle shows, and find it
// between its two marks when there is no slip. The ball is the pendulum
// the module turns by the sideslip the attitude indicator stores (installed
// first, driven through the aircraft); the plate is laid over it and the
// turn needle over both. The gauge is put together from the generator's
// own pictures at the host's angles: over the whole slip range and the
// whole turn range every pixel of the ball must show (neither the plate
// nor the needle over it), and at zero slip the ball's centre must stand
// midway between the slip marks painted about the pendulum's pivot.
// The pictures are written by the native generator into the native build
// tree; the win32 programs have none to read.
#ifndef _WIN32
#include "artwork_records.h"

namespace bench::testing {
namespace {

constexpr std::uint32_t ball_picture = 4510, plate_picture = 4520, needle_picture = 4530;
constexpr double tolerance_deg = 1.0;

struct Pixel {
    double x, y;
};

// The painted pixels of a picture about a pivot in it, turned clockwise by
// turn_deg about a pivot in the gauge.
Pixel turned(Pixel p, Pixel in_bitmap, Pixel in_gauge, double turn_deg) {
    const double a = turn_deg * M_PI / 180, dx = p.x - in_bitmap.x, dy = p.y - in_bitmap.y;
    return {in_gauge.x + dx * std::cos(a) - dy * std::sin(a), in_gauge.y + dx * std::sin(a) + dy * std::cos(a)};
}

struct SlipBall : ::testing::Test {
    std::map<std::uint32_t, DrawnPicture> drawn = drawn_pictures("toral_mainpanel");
    DrawnBitmap ball = drawn_bitmap("toral_mainpanel", ball_picture);
    DrawnBitmap plate = drawn_bitmap("toral_mainpanel", plate_picture);
    DrawnBitmap needle = drawn_bitmap("toral_mainpanel", needle_picture);
    Host host;
    GaugeInstance* gauge = nullptr;
    const ElementState* pendulum = nullptr;
    const ElementState* turn_needle = nullptr;
    std::vector<Pixel> ball_pixels;

    void SetUp() override {
        host.hold_time(true);
        LoadedModule& module = host.load(module_path("toral_mainpanel"));
        host.install(module, "Umjetni_Horizont");
        gauge = &host.install(module, "Kutna_Brzina_Skretanja");
        pendulum = &gauge->element_with_bitmap(ball_picture);
        turn_needle = &gauge->element_with_bitmap(needle_picture);
        for (int y = 0; y < ball.height; ++y)
            for (int x = 0; x < ball.width; ++x)
                if (!ball.black(x, y)) ball_pixels.push_back({x + 0.5, y + 0.5});
    }
    static Pixel position(const ElementState& e) {
        return {static_cast<double>(e.element->position.x), static_cast<double>(e.element->position.y)};
    }
    static Pixel offset(const ElementState& e) {
        return {static_cast<double>(e.element->offset.x), static_cast<double>(e.element->offset.y)};
    }
    // The aircraft slipping (the pendulum's own unit, degrees) and turning
    // (the turn needle's).
    void fly(double slip_deg, double turn) {
        host.aircraft().set(token::sideslip_deg10, -slip_deg * 10);
        host.aircraft().set(token::turn_rate, turn * 57.296);
        host.frame();
    }
    bool under_needle(Pixel at) const {
        // The needle's picture point over a gauge pixel: turned back.
        const Pixel p = turned(at, position(*turn_needle), offset(*turn_needle), -turn_needle->needle_angle);
        return !needle.black(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
    }
    bool under_plate(Pixel at) const {
        return !plate.black(static_cast<int>(std::floor(at.x)), static_cast<int>(std::floor(at.y)));
    }
};

TEST_F(SlipBall, ShowsWholeAtEverySlipWhereverTheTurnNeedleStands) {
    ASSERT_FALSE(ball_pixels.empty()) << "the pendulum paints no ball";
    for (double slip = -12.7; slip <= 12.71; slip += 0.5) {
        for (double turn = -45; turn <= 45; turn += 3) {
            fly(slip, turn);
            int hidden = 0;
            for (Pixel p : ball_pixels) {
                const Pixel at = turned(p, offset(*pendulum), position(*pendulum), pendulum->needle_angle);
                if (under_plate(at) || under_needle(at)) ++hidden;
            }
            EXPECT_EQ(hidden, 0) << "at slip " << slip << "° and turn " << turn << ": " << hidden << " of "
                                 << ball_pixels.size() << " pixels of the ball hidden";
        }
    }
}

TEST_F(SlipBall, StandsMidwayBetweenItsMarksWithoutSlip) {
    fly(0, 0);
    // The slip marks: the scale painted about the pendulum's pivot.
    const Pixel pivot = position(*pendulum);
    const DrawnScale* marks = nullptr;
    for (const DrawnScale& s : drawn.at(plate_picture).scales)
        if (std::hypot(s.pivot_x - pivot.x, s.pivot_y - pivot.y) < 2.5) marks = &s;
    ASSERT_NE(marks, nullptr) << "no slip marks about the pendulum's pivot";
    ASSERT_EQ(marks->marks.size(), 2u);
    const double a = angle_deg(pivot.x, pivot.y, marks->marks[0].x, marks->marks[0].y);
    const double b = angle_deg(pivot.x, pivot.y, marks->marks[1].x, marks->marks[1].y);
    const double midway = a + turn_between(a, b) / 2;
    Pixel centre{0, 0};
    for (Pixel p : ball_pixels) {
        const Pixel at = turned(p, offset(*pendulum), position(*pendulum), pendulum->needle_angle);
        centre.x += at.x / ball_pixels.size();
        centre.y += at.y / ball_pixels.size();
    }
    EXPECT_NEAR(turn_between(midway, angle_deg(pivot.x, pivot.y, centre.x, centre.y)), 0, tolerance_deg);
    // Each mark clear of the ball, one on either side.
    EXPECT_LT(turn_between(midway, a) * turn_between(midway, b), 0);
}

}  // namespace
}  // namespace bench::testing
#endif
