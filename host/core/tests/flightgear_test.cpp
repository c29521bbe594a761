// FlightGear as the aircraft: its protocol lines are read strictly, its
// units and signs become the classic simulator's, a stream that stops,
// jumps or carries garbage is said to, and a real recorded flight drives
// both helicopters' flight instruments the way a pilot expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "bench/flightgear.h"
#include "bench_test.h"

namespace bench::testing {
namespace {

using namespace bench::flightgear;

std::size_t field_index(const std::string& name) {
    const auto& f = protocol_fields();
    return static_cast<std::size_t>(std::find(f.begin(), f.end(), name) - f.begin());
}

// A whole, sane line: level flight at 3000 ft, 100 kt, heading 90.
std::vector<double> level_flight(double time_s) {
    std::vector<double> v(protocol_fields().size(), 0.0);
    v[field_index("time_s")] = time_s;
    v[field_index("heading_true_deg")] = 90;
    v[field_index("heading_magnetic_deg")] = 90;
    v[field_index("airspeed_kt")] = 100;
    v[field_index("altitude_ft")] = 3000;
    v[field_index("pressure_inhg")] = 29.92;
    v[field_index("bus_volts")] = 28;
    return v;
}

std::string line_of(const std::vector<double>& v) {
    std::string s;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i > 0) s += ',';
        s += std::to_string(v[i]);
    }
    return s;
}

TEST(FlightGearStream, EveryConversionNamesAFieldAndABenchVariable) {
    EXPECT_NO_THROW(ExternalFlight{});
}

TEST(FlightGearStream, UnitsAndSignsBecomeTheClassicSimulators) {
    auto v = level_flight(10);
    v[field_index("roll_deg")] = 20;        // right wing down
    v[field_index("pitch_deg")] = 5;        // nose up
    v[field_index("vertical_speed_fps")] = 10;
    v[field_index("heading_magnetic_deg")] = -3;  // FlightGear may send it below 0
    ExternalFlight flight;
    flight.offer_line(line_of(v), 0);
    SimulatedAircraft aircraft;
    flight.apply(aircraft, 0);
    EXPECT_EQ(flight.status().state, LinkState::live);
    const struct {
        const char* variable;
        double expected;
    } cases[] = {
        {"bank_deg", -20},  // left wing down positive: a right bank is negative
        {"pitch_deg", -5},  // nose down positive: a climb attitude is negative
        {"airspeed_kmh", 185.2},
        {"altitude_m", 914.4},
        {"vertical_speed_ms", 3.048},
        {"magnetic_heading_deg", 357},
    };
    for (const auto& c : cases) {
        const auto rows = find_variable(c.variable);
        ASSERT_FALSE(rows.empty()) << c.variable;
        EXPECT_NEAR(get_variable(aircraft, rows.front()), c.expected, 1e-6) << c.variable;
    }
}

TEST(FlightGearStream, GarbageIsRefusedAndSaid) {
    const std::string good = line_of(level_flight(1));
    auto out_of_range = level_flight(1);
    out_of_range[field_index("roll_deg")] = 400;
    const struct {
        std::string line;
        std::string says;
    } cases[] = {
        {"1,2,3", "fields where the protocol sends"},
        {good + ",7", "more than"},
        {"x" + good, "field time_s is not a number"},
        {line_of(out_of_range), "field roll_deg is out of range: 400"},
        {std::string(good).replace(good.find(','), 1, ",nan,"), "not a number"},
        {std::string(stream_magic) + ",time_s,roll_deg", "header names other fields"},
    };
    LineReader reader;
    for (const auto& c : cases) {
        Sample s;
        std::string why;
        EXPECT_EQ(reader.read(c.line, s, why), LineReader::Kind::refused) << c.line;
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
    // Three refused lines in a row: the status says the stream is garbage
    // while the instruments hold the last good sample.
    ExternalFlight flight;
    SimulatedAircraft aircraft;
    flight.offer_line(good, 0);
    for (int i = 0; i < 3; ++i) flight.offer_line("1,2,3", 0.1);
    flight.apply(aircraft, 0.2);
    EXPECT_EQ(flight.status().state, LinkState::bad_data);
    EXPECT_NE(flight.status().message.find("garbage"), std::string::npos);
    EXPECT_EQ(flight.status().refused, 3u);
}

TEST(FlightGearStream, AStreamThatStopsOrJumpsIsNeverShownAsLive) {
    ExternalFlight flight(1.0);
    SimulatedAircraft aircraft;
    flight.apply(aircraft, 0);
    EXPECT_EQ(flight.status().state, LinkState::waiting);
    flight.offer_line(line_of(level_flight(100)), 0);
    flight.apply(aircraft, 0.5);
    EXPECT_EQ(flight.status().state, LinkState::live);
    flight.apply(aircraft, 1.6);  // nothing for 1.6 s
    EXPECT_EQ(flight.status().state, LinkState::stale);
    EXPECT_NE(flight.status().message.find("no data from FlightGear for 1.6 s"), std::string::npos)
        << flight.status().message;
    flight.offer_line(line_of(level_flight(20)), 1.7);  // its clock went back: a reset
    flight.apply(aircraft, 1.7);
    EXPECT_EQ(flight.status().state, LinkState::jumped);
    flight.offer_line(line_of(level_flight(20.1)), 4.0);
    flight.apply(aircraft, 4.0);
    EXPECT_EQ(flight.status().state, LinkState::live);
    flight.end_of_stream();
    flight.apply(aircraft, 4.1);
    EXPECT_EQ(flight.status().state, LinkState::ended);
}

TEST(FlightGearRecording, HeadingsInterpolateTheShortWayRound) {
    Recording r;
    auto a = level_flight(0), b = level_flight(1);
    a[field_index("heading_true_deg")] = 350;
    b[field_index("heading_true_deg")] = 10;
    r.samples = {{0, a}, {1, b}};
    EXPECT_NEAR(std::fmod(r.at(0.5).values[field_index("heading_true_deg")] + 360, 360), 0, 1e-9);
    EXPECT_NEAR(r.at(0.5).values[field_index("airspeed_kt")], 100, 1e-9);
}

TEST(FlightGearRecording, AFileThatCannotBeReadSaysWhy) {
    try {
        read_recording("no/such/recording.csv");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no/such/recording.csv: No such file or directory"), std::string::npos)
            << e.what();
    }
}

// The recorded flight: FlightGear's c172p flown level, through a right
// turn, a left turn and a descent. Both helicopters' flight instruments
// follow it: the attitude indicators bank the way FlightGear banks, the
// airspeed indicator and altimeter read FlightGear's speed and height.
TEST(FlightGearRecording, TheHelicoptersFlightInstrumentsFollowARealFlight) {
    REQUIRE_MODULES("toral_mainpanel", "veska_mainpanel");
    const Recording rec = read_recording(FLIGHTGEAR_RECORDING);
    ASSERT_GT(rec.duration_s(), 120);

    Host host;
    LoadedModule& toral = host.load(module_path("toral_mainpanel"));
    LoadedModule& veska = host.load(module_path("veska_mainpanel"));
    GaugeInstance& toral_attitude = host.install(toral, "Umjetni_Horizont");
    GaugeInstance& airspeed = host.install(toral, "Brzinomjer");
    GaugeInstance& altimeter = host.install(toral, "Visinomjer");
    GaugeInstance& veska_attitude = host.install(veska, "Umjetni_Horizont_Mali");

    ExternalFlight flight;
    int right_banks = 0, left_banks = 0;
    const std::size_t roll = field_index("roll_deg");
    for (double t = 0; t < rec.duration_s(); t += 1.0 / ticks_per_second) {
        flight.offer(rec.at(t), t);
        flight.apply(host.aircraft(), t);
        host.frame();
        const Sample s = rec.at(t);
        const double roll_deg = s.values[roll];
        SCOPED_TRACE("FlightGear at " + std::to_string(s.time_s) + " s, roll " + std::to_string(roll_deg));
        ASSERT_EQ(flight.status().state, LinkState::live);

        // Airspeed in km/h on its 0..450 dial, to the dial's resolution.
        const double kmh = std::clamp(s.values[field_index("airspeed_kt")] * 1.852, 0.0, 450.0);
        EXPECT_NEAR(airspeed.element(1).value, kmh, 1.0);
        // The long hand turns 0.36 degrees a metre from 12 o'clock.
        const double metres = (altimeter.element_with_bitmap(2400).value + 97.2) / 0.36;
        EXPECT_NEAR(metres, s.values[field_index("altitude_ft")] * 0.3048, 1.0);

        if (std::abs(roll_deg) < 5) continue;
        // In a right bank the Toral's bank bar (the aircraft symbol) turns
        // clockwise, the Veska's bank pointer moves right with its horizon,
        // and the Veska's horizon picture turns counterclockwise.
        const double bar = toral_attitude.element_with_bitmap(1500).needle_angle;
        const double pointer = veska_attitude.element_with_bitmap(1040).needle_angle;
        const double horizon = veska_attitude.element_with_bitmap(1020).sprite_rotation_deg;
        const int side = roll_deg > 0 ? 1 : -1;
        EXPECT_EQ(bar > 0 ? 1 : -1, side) << "Toral bank bar " << bar;
        EXPECT_NEAR(std::abs(bar), std::abs(roll_deg), 0.5);
        EXPECT_EQ(horizon > 0 ? 1 : -1, side) << "Veska horizon " << horizon;
        EXPECT_NEAR(std::abs(pointer), std::min(std::abs(roll_deg), 30.0), 0.5);
        (side > 0 ? right_banks : left_banks)++;
    }
    // The recording really holds both turns.
    EXPECT_GT(right_banks, 18 * 20);
    EXPECT_GT(left_banks, 18 * 20);
}

}  // namespace
}  // namespace bench::testing
