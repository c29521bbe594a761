// The Veska compass ("Kompas"): its card is a needle the module turns
// against the heading, and the direction-finder pointer turns over it. At
// each heading the card's numeral for it must stand under the lubber line
// at the top, and the pointer must point at the card's mark for the
// beacon's bearing (heading plus relative bearing), and the course pointer
// at the card's mark for the course set: a mirrored card, or a pointer
// turned the wrong way or a quarter turn off, fails.
// The records are written by the native generator into the native build
// tree; the win32 programs have none to read.
#ifndef _WIN32
#include "artwork_records.h"

namespace bench::testing {
namespace {

constexpr std::uint32_t card_picture = 1120;
constexpr std::uint32_t course_pointer_picture = 1153;
constexpr std::uint32_t adf_pointer_picture = 1154;
// The course knob's right half: one degree of course a drag event.
constexpr int course_knob_right_x = 215, course_knob_y = 470;
constexpr double lubber_line_deg = -90;
constexpr double tolerance_deg = 1.5;

struct Compass : ::testing::Test {
    std::map<std::uint32_t, DrawnPicture> drawn;
    Host host;
    GaugeInstance* gauge = nullptr;

    void SetUp() override {
        REQUIRE_MODULES("veska_mainpanel");
        drawn = drawn_pictures("veska_mainpanel");
        host.hold_time(true);
        LoadedModule& module = host.load(module_path("veska_mainpanel"));
        gauge = &host.install(module, "Kompas");
    }
    void fly(double heading_deg, double relative_bearing_deg) {
        host.aircraft().set(token::heading_deg, heading_deg);
        host.aircraft().set(token::magnetic_heading_deg, heading_deg);
        host.aircraft().set(token::adf_bearing_deg, relative_bearing_deg);
        host.frame(3);
    }
    const DrawnMark* card_mark(const DrawnScale& card, double value) {
        for (const DrawnMark& m : card.marks)
            if (std::fabs(m.value - value) < 1e-6) return &m;
        return nullptr;
    }
    const DrawnScale& card_scale() {
        const auto& scales = drawn.at(card_picture).scales;
        EXPECT_EQ(scales.size(), 1u);
        return scales.front();
    }
    // Where a card mark stands on the screen: its direction on the card
    // picture, turned clockwise as the host turns the card's needle.
    double on_screen(const DrawnScale& card, const DrawnMark& mark) {
        return angle_deg(card.pivot_x, card.pivot_y, mark.x, mark.y) +
               gauge->element_with_bitmap(card_picture).needle_angle;
    }
};

TEST_F(Compass, CardBringsEachNumeralUnderTheLubberLineAtItsHeading) {
    const DrawnScale& card = card_scale();
    int numerals = 0;
    for (const DrawnMark& mark : card.marks) {
        if (mark.label.empty()) continue;
        ++numerals;
        fly(mark.value, 0);
        EXPECT_NEAR(turn_between(lubber_line_deg, on_screen(card, mark)), 0, tolerance_deg)
            << "at heading " << mark.value << " the numeral \"" << mark.label << "\" stands "
            << turn_between(lubber_line_deg, on_screen(card, mark)) << "° clockwise of the lubber line";
    }
    EXPECT_GE(numerals, 4);
}

TEST_F(Compass, DirectionFinderPointerPointsAtTheBeaconsBearingOnTheCard) {
    const DrawnScale& card = card_scale();
    ASSERT_TRUE(drawn.at(adf_pointer_picture).needle) << "the pointer records no direction";
    const double drawn_deg = drawn.at(adf_pointer_picture).needle_direction_deg;
    const ElementState& pointer = gauge->element_with_bitmap(adf_pointer_picture);
    for (double heading : {0.0, 70.0, 200.0})
        for (double relative : {0.0, 90.0, 230.0, 320.0}) {
            const double bearing = std::fmod(heading + relative, 360.0);
            const DrawnMark* mark = card_mark(card, bearing);
            ASSERT_NE(mark, nullptr) << "the card has no mark at " << bearing;
            fly(heading, relative);
            const double points = drawn_deg + pointer.needle_angle;
            EXPECT_NEAR(turn_between(on_screen(card, *mark), points), 0, tolerance_deg)
                << "heading " << heading << ", beacon " << relative << "° right of the nose: the pointer points "
                << points << "°, the card's " << bearing << " stands at " << on_screen(card, *mark) << "°";
        }
}

TEST_F(Compass, CoursePointerPointsAtTheCourseSetOnTheCard) {
    const DrawnScale& card = card_scale();
    ASSERT_TRUE(drawn.at(course_pointer_picture).needle) << "the pointer records no direction";
    const double drawn_deg = drawn.at(course_pointer_picture).needle_direction_deg;
    const ElementState& pointer = gauge->element_with_bitmap(course_pointer_picture);
    fly(0, 0);  // the course starts at the heading: 0
    double course = 0;
    for (double next_course : {30.0, 90.0, 250.0}) {
        host.press(*gauge, course_knob_right_x, course_knob_y);
        for (; course < next_course; ++course) host.drag(*gauge, course_knob_right_x, course_knob_y);
        host.release();
        const DrawnMark* mark = card_mark(card, course);
        ASSERT_NE(mark, nullptr) << "the card has no mark at " << course;
        for (double heading : {0.0, 70.0, 200.0}) {
            fly(heading, 0);
            const double points = drawn_deg + pointer.needle_angle;
            EXPECT_NEAR(turn_between(on_screen(card, *mark), points), 0, tolerance_deg)
                << "course " << course << " at heading " << heading << ": the pointer points " << points
                << "°, the card's " << course << " stands at " << on_screen(card, *mark) << "°";
        }
    }
}

}  // namespace
}  // namespace bench::testing
#endif
