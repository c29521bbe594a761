// The Toral's primary flight instruments, through the bench host.
#include <cmath>
#include <limits>

#include "bench_test.h"

namespace bench::testing {
namespace {

// Feeds aircraft variables to the Toral's flight instruments and checks the converted values,
// needle angles, tooltips and knob keys. The usual path is to install a gauge, set a reading, run
// a frame and then read the element, since a reading reaches the needle only at a refresh.
// Readings stay set until they are changed, so several tests set a second variable or a failure
// and rely on the earlier ones still holding. Values are checked in the dial's units after any
// stop, and angles are compared with directions worked out from points on the dial picture.
class FlightInstruments : public ModuleTest {
protected:
    FlightInstruments() : ModuleTest("toral_mainpanel") {}
};

// Angle of a dial point about a needle pivot, clockwise from +x.
double angle_to(double px, double py, double x, double y) {
    // The y axis of a picture runs downwards, which is why growing angles turn clockwise. The
    // result lies within half a turn either way, so a caller whose scale runs past that point must
    // add 360 itself.
    return std::atan2(y - py, x - px) * 57.29577951308232;
}

TEST_F(FlightInstruments, GaugesKeepTheirPlaceInLinkage) {
    // Panel configurations name these gauges; the list ends in a null pointer.
    const std::vector<std::string> expected = {
        "Instrumentalna_Tabla", "Panel_Startera", "Umjetni_Horizont", "Brzinomjer",
        "Variometar", "Visinomjer", "Radio_Visinomjer", "Prekidac_Radio_Visinomjera",
        "Brojac_Okretaja_Motora", "Brojac_Okretaja_Rotora", "Prekidac_Odabira_Motora",
        "Prekidac_Zapusk_Prokrut", "Prekidac_Startera_Motora", "Napadni_Kut_Rotora",
        "Indikator_Malih_Brzina", "Kutna_Brzina_Skretanja", "Kompas", "Fuel", "Clock"};
    std::vector<std::string> listed;
    // The headers are checked as the module lists them, before this test installs a gauge, and
    // their routine pointers must all still be null.
    for (GAUGEHDR* g : module.gauges()) {
        EXPECT_EQ(g->gauge_header_version, 0x320u) << g->gauge_name;
        EXPECT_EQ(g->size_x_mm, 100u) << g->gauge_name;
        EXPECT_EQ(g->size_y_mm, 0u) << g->gauge_name;
        EXPECT_EQ(g->gauge_callback, nullptr) << g->gauge_name;
        EXPECT_EQ(g->query_routine, nullptr) << g->gauge_name;
        EXPECT_EQ(g->install_routine, nullptr) << g->gauge_name;
        EXPECT_EQ(g->initialize_routine, nullptr) << g->gauge_name;
        EXPECT_EQ(g->update_routine, nullptr) << g->gauge_name;
        EXPECT_EQ(g->generate_routine, nullptr) << g->gauge_name;
        EXPECT_EQ(g->draw_routine, nullptr) << g->gauge_name;
        EXPECT_EQ(g->kill_routine, nullptr) << g->gauge_name;
        listed.push_back(g->gauge_name);
    }
    // Comparing whole vectors checks the order and the count as well as the names, so a gauge
    // added in the middle fails here.
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(module.linkage()->module_version, 0x800u);
}

struct AirspeedCase {
    // Airspeed in knots as the aircraft gives it; the gauge multiplies it by 1.85436.
    double reading;
    // Expected value after the stops at 0 and 450 have been applied.
    double needle_kmh;
    const char* tooltip;
};

// The tooltip shows the stopped value, not the raw one: -20 knots would be -37.0872 km/h, but both
// needle and text say 0. Infinity must end at 450 in the same way, so the stop has to come before
// the conversion to a whole number.
TEST_F(FlightInstruments, AirspeedConvertsToKmhAndStopsAtTheDialEnds) {
    auto& gauge = install("Brzinomjer");
    const AirspeedCase cases[] = {
        {100, 185.436, "Indicated Airspeed: 185 km/h"},
        {300, 450, "Indicated Airspeed: 450 km/h"},  // 556.308 before the stop
        {-20, 0, "Indicated Airspeed: 0 km/h"},
        {std::numeric_limits<double>::infinity(), 450, "Indicated Airspeed: 450 km/h"},
    };
    for (const auto& c : cases) {
        host.aircraft().set(token::indicated_airspeed_kt, c.reading);
        host.frame();
        EXPECT_NEAR(gauge.element(1).value, c.needle_kmh, 1e-9) << c.reading;
        EXPECT_EQ(host.tooltip(gauge), c.tooltip) << c.reading;
    }
}

TEST_F(FlightInstruments, AirspeedNeedleTipStandsOnTheCalibrationPoints) {
    auto& gauge = install("Brzinomjer");
    // Reading giving 0, 250 and 450 km/h; the angles unwrap clockwise.
    const double a0 = angle_to(125, 122, 125, 28);
    const double a250 = angle_to(125, 122, 121, 210);
    // The raw direction of the 450 mark is about -101.9 degrees, which would lie behind the 250
    // mark at about 92.6. A whole turn added makes it about 258.1, so the scale keeps rising from
    // -90 at 0.
    const double a450 = angle_to(125, 122, 105, 27) + 360;
    const std::pair<double, double> cases[] = {{0, a0},
                                               {250 / 1.85436, a250},
                                               {450 / 1.85436, a450},
                                               {125 / 1.85436, (a0 + a250) / 2}};
    // The 125 km/h case lies between two marks and checks linear interpolation: halfway from -90
    // to about 92.6 is about 1.3 degrees.
    for (const auto& [reading, angle] : cases) {
        host.aircraft().set(token::indicated_airspeed_kt, reading);
        host.frame();
        EXPECT_NEAR(gauge.element(1).needle_angle, angle, 1e-6) << reading;
    }
}

// The first frame gives the needle a value to hold while the failure is set. Once the failure is
// cleared, the next frame must pick up the waiting reading of 200 knots, 370.872 km/h, without it
// being set again.
TEST_F(FlightInstruments, AirspeedFailureFreezesTheNeedle) {
    auto& gauge = install("Brzinomjer");
    host.aircraft().set(token::indicated_airspeed_kt, 100);
    host.frame();
    host.aircraft().set_failure(gauge::failure_key::pitot, true);
    host.aircraft().set(token::indicated_airspeed_kt, 200);
    host.frame();
    EXPECT_NEAR(gauge.element(1).value, 185.436, 1e-9);
    host.aircraft().set_failure(gauge::failure_key::pitot, false);
    host.frame();
    EXPECT_NEAR(gauge.element(1).value, 370.872, 1e-9);
}

TEST_F(FlightInstruments, VerticalSpeedInMetresPerSecondWithinThirty) {
    auto& gauge = install("Variometar");
    const std::tuple<double, double, const char*> cases[] = {
        {2560, 10, "Climb Speed: 10 m/s"},
        {-10000, -30, "Climb Speed: -30 m/s"},
        {-640, -2.5, "Climb Speed: -2 m/s"},  // toward zero
    };
    // The reading counts 256 to one metre per second: 2560 gives 10, and -10000 gives -39.0625,
    // which stops at -30. The needle keeps the fraction of -2.5 although the tooltip drops it.
    for (const auto& [reading, ms, text] : cases) {
        host.aircraft().set(token::vertical_speed_ms256, reading);
        host.frame();
        EXPECT_DOUBLE_EQ(gauge.element(1).value, ms) << reading;
        EXPECT_EQ(host.tooltip(gauge), text) << reading;
    }
}

TEST_F(FlightInstruments, VerticalSpeedScaleEndsMeetAfterAFullTurn) {
    auto& gauge = install("Variometar");
    host.aircraft().set(token::vertical_speed_ms256, -30 * 256.0);
    host.frame();
    // Copied by value, because the next frame overwrites the angle in the element.
    const double bottom = gauge.element(1).needle_angle;
    host.aircraft().set(token::vertical_speed_ms256, 30 * 256.0);
    host.frame();
    // Both ends share one mark on the dial, so the tip looks the same at -30 and 30. The angles
    // must still differ by 360, or the needle would have no sweep between them.
    EXPECT_NEAR(gauge.element(1).needle_angle - bottom, 360, 1e-9);
}

TEST_F(FlightInstruments, AttitudePendulumBankBarAndHorizonCard) {
    auto& gauge = install("Umjetni_Horizont");
    const std::pair<double, double> sideslip[] = {{-200, 12.7}, {50, -5}, {127, -12.7}, {0, 0}};
    host.aircraft().set(token::bank_deg, 15);
    host.aircraft().set(token::pitch_deg, 2);
    // The sideslip is divided by -10 and held within 12.7 each way: -200 would give 20 and stops
    // at 12.7, while 50 gives -5.
    for (const auto& [reading, degrees] : sideslip) {
        host.aircraft().set(token::sideslip_deg10, reading);
        host.frame();
        EXPECT_NEAR(gauge.element_with_bitmap(1400).value, degrees, 1e-12) << reading;
    }
    // Bank and pitch were set once before the loop and still hold. The bar turns against the bank,
    // and the card moves 5 for each degree of pitch.
    EXPECT_DOUBLE_EQ(gauge.element_with_bitmap(1500).needle_angle, -15);
    EXPECT_DOUBLE_EQ(gauge.element_with_bitmap(1300).sprite_shift_y, 10);
    EXPECT_EQ(host.tooltip(gauge), "Artifitial Horizont");
    EXPECT_EQ(gauge.header()->mouse_rect[0].help_id, 0xAB0Du);
}

// Unlike the pitot failure on the airspeed indicator, this one must not hold the needle. The frame
// at 10 degrees comes first, so a frozen bar would stand at -10 instead of -20.
TEST_F(FlightInstruments, AttitudeFailureRecordChangesNothing) {
    auto& gauge = install("Umjetni_Horizont");
    host.aircraft().set_failure(gauge::failure_key::attitude_indicator, true);
    host.aircraft().set(token::bank_deg, 10);
    host.frame();
    host.aircraft().set(token::bank_deg, 20);
    host.frame();
    EXPECT_DOUBLE_EQ(gauge.element_with_bitmap(1500).needle_angle, -20);
}

TEST_F(FlightInstruments, AltimeterHandsAndReferencePressure) {
    auto& gauge = install("Visinomjer");
    host.aircraft().set(token::indicated_altitude_m, 1000);
    host.aircraft().set(token::kohlsman_inhg, 29.92);
    host.frame();
    // These are references to the live elements, so the same names show new values after the
    // second frame.
    auto& short_hand = gauge.element_with_bitmap(2300);
    auto& long_hand = gauge.element_with_bitmap(2400);
    EXPECT_NEAR(long_hand.value, 262.8, 1e-9);
    // The short hand follows what the long hand read at its last refresh.
    EXPECT_NEAR(short_hand.value, -97.2, 1e-9);
    // The short hand lags by one frame. Its first value, -97.2, is the starting offset; the long
    // hand has moved 360 from that offset, and a tenth of this, 36, brings the short hand to
    // -61.2.
    host.frame();
    EXPECT_NEAR(short_hand.value, -61.2, 1e-9);
    EXPECT_NEAR(gauge.element_with_bitmap(2500).value, 759.968, 1e-9);
    // The reference pressure is 29.92 times 25.4, or 759.968, and the tooltip cuts the fraction
    // off; rounding would show 760.
    EXPECT_EQ(host.tooltip(gauge), "Alt - Ref. Press: 759 mm/Hg");
}

TEST_F(FlightInstruments, AltimeterKnobSendsTheReferencePressureKeys) {
    auto& gauge = install("Visinomjer");
    // The halves meet between x 121 and x 122, so these two clicks pin the dividing line. The key
    // list below also checks the order of sending.
    EXPECT_EQ(host.click(gauge, 122, 256), 1);  // right half of the knob
    EXPECT_EQ(host.click(gauge, 121, 297), 1);  // left half
    EXPECT_EQ(host.click(gauge, 145, 270), std::nullopt);  // beside the knob
    EXPECT_EQ(sent_keys(), (KeyList{{key::kohlsman_inc, 0}, {key::kohlsman_dec, 0}}));
}

TEST_F(FlightInstruments, ReadingsBeyondAnyWholeNumberSaturateInTooltips) {
    auto& gauge = install("Visinomjer");
    const std::pair<double, const char*> cases[] = {
        {1e12, "Alt - Ref. Press: 2147483647 mm/Hg"},
        {-1e12, "Alt - Ref. Press: -2147483648 mm/Hg"},
        {std::numeric_limits<double>::quiet_NaN(), "Alt - Ref. Press: 0 mm/Hg"},
    };
    // Converting a double outside the range of int is undefined in C++, so the limits have to be
    // applied before the conversion. NaN fails every ordered comparison and needs its own result,
    // here 0.
    for (const auto& [reading, text] : cases) {
        host.aircraft().set(token::kohlsman_inhg, reading);
        host.frame();
        EXPECT_EQ(host.tooltip(gauge), text);
    }
}

// The gauge is a single picture, so one frame must show bitmap 1100 and the mouse must find
// neither a tooltip nor a click area.
TEST_F(FlightInstruments, PanelBackgroundHasNoMouseAction) {
    auto& gauge = install("Instrumentalna_Tabla");
    host.frame();
    EXPECT_EQ(gauge.elements().size(), 1u);
    EXPECT_EQ(gauge.element(0).shown_bitmap(), 1100u);
    EXPECT_EQ(host.tooltip(gauge), std::nullopt);
    EXPECT_EQ(host.click(gauge, 10, 10), std::nullopt);
}

}  // namespace
}  // namespace bench::testing
