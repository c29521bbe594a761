// Every needle of the Toral main panel that reads against painted marks
// points its tip at each mark when the aircraft gives that mark's value,
// through the bench host.
#include <cmath>
#include <vector>

#include "bench_test.h"

namespace bench::testing {
namespace {

class DialMarks : public ModuleTest {
protected:
    DialMarks() : ModuleTest("toral_mainpanel") {}
};

struct Mark {
    double value;  // in the dial's units
    int x, y;      // the mark on the background
};

struct Dial {
    const char* gauge;
    std::uint32_t needle;       // bitmap of the needle
    std::uint32_t token;        // the variable the needle follows
    double reading_per_value;   // token units that make one unit of the dial
    int pivot_x, pivot_y;
    std::vector<Mark> marks;    // in ascending order of value
};

const Dial toral_dials[] = {
    {"Brzinomjer", 1800, token::indicated_airspeed_kt, 1 / 1.85436, 125, 122,
     {{0, 125, 28}, {250, 121, 210}, {450, 105, 27}}},
    {"Variometar", 2000, token::vertical_speed_ms256, 256, 117, 113,
     {{-30, 210, 113}, {-20, 184, 171}, {-10, 97, 204}, {-5, 44, 176}, {0, 26, 114},
      {5, 53, 52}, {10, 110, 22}, {20, 195, 54}, {30, 210, 113}}},
    {"Visinomjer", 2500, token::kohlsman_inhg, 1 / 25.4, 130, 122, {{715, 130, 220}, {760, 228, 122}, {805, 130, 24}}},
    {"Radio_Visinomjer", 2700, token::altitude_m, 1, 193, 176,
     {{0, 188, 45}, {10, 258, 63}, {20, 309, 116}, {30, 325, 185}, {40, 302, 251}, {50, 249, 295},
      {100, 180, 303}, {150, 116, 275}, {200, 73, 217}, {250, 66, 147}, {300, 98, 87}}},
    {"Brojac_Okretaja_Motora", 3100, token::rotor_speed_frac16384, 1 / 0.0061035, 113, 112,
     {{0, 184, 54}, {20, 199, 147}, {40, 121, 199}, {60, 38, 157}, {80, 35, 65}, {100, 116, 22}}},
    {"Brojac_Okretaja_Motora", 3200, token::rotor_speed_frac16384, 1 / 0.0061035, 113, 112,
     {{0, 184, 54}, {20, 199, 147}, {40, 121, 199}, {60, 38, 157}, {80, 35, 65}, {100, 116, 22}}},
    {"Brojac_Okretaja_Rotora", 3400, token::rotor_speed_frac16384, 1 / 0.0061035, 113, 112,
     {{0, 184, 54}, {20, 199, 147}, {40, 121, 199}, {60, 38, 157}, {80, 35, 65}, {100, 116, 22}}},
    {"Napadni_Kut_Rotora", 4000, token::collective, 1 / 15.0, 130, 126, {{1, 39, 145}, {15, 233, 140}}},
    {"Indikator_Malih_Brzina", 4400, token::vertical_speed_fps, 1 / 0.3048, 253, 257,
     {{-10, 135, 409}, {-5, 91, 356}, {0, 67, 291}, {5, 66, 221}, {10, 88, 155}}},
    {"Kutna_Brzina_Skretanja", 4530, token::turn_rate, 57.296, 256, 400,
     {{-45, 132, 128}, {0, 259, 101}, {45, 382, 132}}},
    {"Fuel", 4710, token::fuel_total_gal, 1 / 3.785, 129, 144,
     {{0, 36, 162}, {400, 64, 70}, {800, 106, 49}, {1200, 141, 47}, {1600, 170, 54}, {2000, 194, 70},
      {2400, 216, 99}}},
};

// The direction of each mark from the pivot, clockwise from +x, each
// mark's angle taken a whole turn on until the scale never runs back.
std::vector<double> mark_angles(const Dial& dial) {
    std::vector<double> angles;
    for (const Mark& m : dial.marks) {
        double a = std::atan2(m.y - dial.pivot_y, m.x - dial.pivot_x) * 57.29577951308232;
        while (!angles.empty() && a < angles.back()) a += 360;
        angles.push_back(a);
    }
    return angles;
}

// The fuel needle travels at most 9 degrees an update: enough updates to
// cross the whole dial.
constexpr int updates_to_settle = 45;

TEST_F(DialMarks, EveryNeedleStandsOnItsMarksAtTheirValues) {
    // The radio altimeter reads only while switched on, level, over ground
    // at 0.
    host.click(install("Prekidac_Radio_Visinomjera"), 10, 10);
    host.aircraft().set(token::ground_elevation_m256, 0);
    host.aircraft().set(token::bank_deg, 0);
    for (const Dial& dial : toral_dials) {
        SCOPED_TRACE(std::string(dial.gauge) + " needle " + std::to_string(dial.needle));
        auto& gauge = install(dial.gauge);
        const std::vector<double> angles = mark_angles(dial);
        for (std::size_t i = 0; i < dial.marks.size(); ++i) {
            host.aircraft().set(dial.token, dial.marks[i].value * dial.reading_per_value);
            host.frame(updates_to_settle);
            const ElementState& needle = gauge.element_with_bitmap(dial.needle);
            EXPECT_NEAR(needle.value, dial.marks[i].value, 1e-9) << "at " << dial.marks[i].value;
            EXPECT_NEAR(needle.needle_angle, angles[i], 1e-6) << "at " << dial.marks[i].value;
        }
        host.kill(gauge);
    }
}

}  // namespace
}  // namespace bench::testing
