// FlightGear as the aircraft: its protocol lines are read strictly, its
// units and signs become the classic simulator's, a stream that stops,
// jumps or carries garbage is said to, and a real recorded flight drives
// both helicopters' flight instruments the way a pilot expects.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/flightgear.h"
#include "bench/format.h"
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

// The protocol file FlightGear reads sends what the reader expects: its
// preamble is the header the reader knows, its chunks the fields in order.
TEST(FlightGearStream, TheProtocolFileSendsTheReadersFields) {
    std::ifstream in(GAUGE_PANEL_DIR "/flightgear/gaugebench.xml");
    ASSERT_TRUE(in);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string header = stream_magic;
    for (const std::string& f : protocol_fields()) header += "," + f;
    EXPECT_NE(xml.find("<preamble>" + header + "\\n</preamble>"), std::string::npos);
    std::vector<std::string> chunks;
    for (std::size_t at = xml.find("<chunk>"); at != std::string::npos; at = xml.find("<chunk>", at + 1)) {
        const std::size_t name = xml.find("<name>", at) + 6;
        chunks.push_back(xml.substr(name, xml.find("</name>", name) - name));
    }
    EXPECT_EQ(chunks, protocol_fields());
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
    out_of_range[field_index("time_s")] = -5;
    std::string first_layout_header = stream_magic;
    for (std::size_t i = 0; i < protocol_fields().size(); ++i) first_layout_header += "," + protocol_fields()[i];
    const struct {
        std::string line;
        std::string says;
    } cases[] = {
        {"1,2,3", "fields where the protocol sends"},
        {good + ",7", "more than"},
        {"x" + good, "field time_s is not a number"},
        {line_of(out_of_range), "field time_s is out of range: -5"},
        {std::string(good).replace(good.find(','), 1, ",nan,"), "not a number"},
        {std::string(stream_magic) + ",time_s,roll_deg", "header names other fields"},
        {first_layout_header + ",another_field", "header names other fields"},
        // Bytes no FlightGear line holds are shown escaped, never raw.
        {good + "\xff\xfe", "not the protocol's text"},
        {"\x1b[2J" + good, "\\x1B[2J"},
        {std::string(5000, '1'), "longer than a sample's longest"},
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

    // A line with a byte that is not UTF-8 leaves a status a page can show.
    flight.offer_line(good + "\xc3", 0.3);
    flight.apply(aircraft, 0.3);
    EXPECT_EQ(printable_text(flight.status().message), flight.status().message);
}

// One reading past its sane range (a speed over the table's limit) is held
// at its last value while the rest of each line still drives, and the
// stream is not called garbage: the next lines are taken as they come.
TEST(FlightGearStream, AReadingOutOfRangeIsHeldAndTheRestOfTheLineDrives) {
    ExternalFlight flight;
    SimulatedAircraft aircraft;
    flight.offer_line(line_of(level_flight(1)), 0);
    for (int i = 0; i < 10; ++i) {
        auto fast = level_flight(1.1 + i * 0.1);
        fast[field_index("airspeed_kt")] = 2500;
        fast[field_index("roll_deg")] = 10;
        flight.offer_line(line_of(fast), 0.1 + i * 0.1);
    }
    flight.apply(aircraft, 1.0);
    EXPECT_EQ(flight.status().state, LinkState::live) << flight.status().message;
    EXPECT_EQ(flight.status().refused, 0u);
    EXPECT_NE(flight.status().message.find("airspeed_kt 2500"), std::string::npos) << flight.status().message;
    EXPECT_NEAR(get_variable(aircraft, find_variable("airspeed_kmh").front()), 185.2, 1e-6);  // held
    EXPECT_NEAR(get_variable(aircraft, find_variable("bank_deg").front()), -10, 1e-6);       // the rest drives
}

// FlightGear's slip-skid reading is positive with the ball LEFT and its
// turn coordinator turns the ball about 5.7 degrees per unit; FlightGear's
// engine rpm is a percent of the aircraft's own full rpm.
TEST(FlightGearStream, TheBallAndTheEngineReadAsFlightGearsOwnInstruments) {
    const struct {
        double slip_skid, rpm, full_rpm;
        double sideslip_deg, engine_pct;
    } cases[] = {
        {1, 2700, default_full_rpm, -5.7, 100},  // ball left: the bench's sideslip is negative
        {-0.5, 1350, default_full_rpm, 2.85, 50},
        {0, 2000, 2000, 0, 100},
    };
    for (const auto& c : cases) {
        auto v = level_flight(1);
        v[field_index("slip_skid")] = c.slip_skid;
        v[field_index("engine_rpm")] = c.rpm;
        ExternalFlight flight(1.0, c.full_rpm);
        SimulatedAircraft aircraft;
        flight.offer_line(line_of(v), 0);
        flight.apply(aircraft, 0);
        EXPECT_NEAR(get_variable(aircraft, find_variable("sideslip_deg").front()), c.sideslip_deg, 1e-9) << c.slip_skid;
        EXPECT_NEAR(get_variable(aircraft, find_variable("engine1_speed_pct").front()), c.engine_pct, 1e-9) << c.rpm;
    }
}

// The altimeter gets FlightGear's indicated altitude; a recording of the
// protocol's first layout (without it) reads on, its altimeter from the
// true altitude at the recorded setting.
TEST(FlightGearStream, TheAltimeterReadsFlightGearsIndicatedAltitude) {
    auto v = level_flight(1);
    v[field_index("indicated_altitude_ft")] = 3100;
    ExternalFlight flight;
    SimulatedAircraft aircraft;
    flight.offer_line(line_of(v), 0);
    flight.apply(aircraft, 0);
    EXPECT_NEAR(aircraft.get(token::indicated_altitude_m), 3100 * 0.3048, 1e-6);
    EXPECT_NEAR(aircraft.get(token::altitude_m), 3000 * 0.3048, 1e-6);

    v.resize(field_index("indicated_altitude_ft"));  // the first layout's line
    v[field_index("pressure_inhg")] = 30.12;
    ExternalFlight old_flight;
    SimulatedAircraft old_aircraft;
    old_flight.offer_line(line_of(v), 0);
    old_flight.apply(old_aircraft, 0);
    EXPECT_EQ(old_flight.status().state, LinkState::live) << old_flight.status().message;
    EXPECT_NEAR(old_aircraft.get(token::indicated_altitude_m), 3000 * 0.3048 + 0.2 * 33.8639 * 8.6, 5);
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

#ifndef _WIN32  // the live stream arrives over UDP on native builds only
// A flood of datagrams (here thousands of lines, each refused) costs a
// frame a bounded number of lines: the newest are read, the others
// counted as dropped, and the next frame reads what came after.
TEST(FlightGearStream, AFloodOfDatagramsIsReadABoundedAmountAFrame) {
    const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t length = sizeof a;
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &length), 0);
    ::close(probe);
    UdpReceiver receiver("127.0.0.1:" + std::to_string(ntohs(a.sin_port)));
    const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    std::string lines;
    while (lines.size() < 4000) lines += "x\n";
    // As many as the socket's buffer surely holds.
    constexpr int datagrams = 20;
    for (int i = 0; i < datagrams; ++i)
        ASSERT_EQ(::sendto(sender, lines.data(), lines.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a),
                  static_cast<ssize_t>(lines.size()));
    const std::string good = line_of(level_flight(1));
    ASSERT_EQ(::sendto(sender, good.data(), good.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a),
              static_cast<ssize_t>(good.size()));
    ::close(sender);
    ExternalFlight flight;
    SimulatedAircraft aircraft;
    receiver.poll(flight, 0);
    const LinkStatus first = flight.status();
    EXPECT_LE(first.refused + first.samples, 16u);
    EXPECT_GT(first.dropped, 1000u);
    EXPECT_EQ(first.samples, 1u) << "the newest line, the sample, is among those read";
    for (int frame = 1; frame < 10; ++frame) receiver.poll(flight, frame / 18.0);
    flight.apply(aircraft, 0.5);
    EXPECT_EQ(flight.status().samples, 1u) << "the sample after the flood is read";
    EXPECT_EQ(flight.status().refused + flight.status().dropped, datagrams * 2000u);
}
#endif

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

// A recording too large to replay is refused before it is read; a line
// longer than any sample is refused without being kept whole.
TEST(FlightGearRecording, SizesAreCapped) {
    // In a folder made for it (make test runs this program in several build
    // trees at the same moment; mkdir takes no name that is there already).
    std::filesystem::path made;
    do made = std::filesystem::temp_directory_path() / ("recording-sizes-" + std::to_string(std::random_device{}()));
    while (!std::filesystem::create_directory(made));
    const std::string dir = made.string();
    const std::string huge = dir + "/huge-recording.csv";
    {
        std::ofstream out(huge);
        out << std::string(stream_magic) << "\n";
    }
    std::filesystem::resize_file(huge, largest_recording + 1);  // sparse: no disk taken
    try {
        read_recording(huge);
        ADD_FAILURE() << "read";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("larger than 256 MiB"), std::string::npos) << e.what();
    }
    std::filesystem::remove(huge);

    const std::string long_line = dir + "/long-line.csv";
    {
        std::ofstream out(long_line);
        out << line_of(level_flight(1)) << "\n" << std::string(1 << 20, '5') << "\n" << line_of(level_flight(2)) << "\n";
    }
    const Recording r = read_recording(long_line);
    EXPECT_EQ(r.samples.size(), 2u);
    EXPECT_EQ(r.refused, 1u);
    EXPECT_NE(r.first_refusal.find(":2: a line longer than a sample's longest"), std::string::npos) << r.first_refusal;
    std::filesystem::remove_all(dir);
}

// The navigation set in a replayed FlightGear flight: the replay sets its
// compass to magnetic correction, and the card then shows FlightGear's
// magnetic heading (some 12 degrees off the true one over San Francisco).
TEST(FlightGearRecording, TheCompassCardFollowsTheRecordedHeadingAfterTheSetUp) {
    const auto built = built_modules();
    if (std::find(built.begin(), built.end(), "navcompass") == built.end()) GTEST_SKIP() << "navcompass is not built";
    const Recording rec = read_recording(FLIGHTGEAR_RECORDING);
    const Scenario replay = replay_scenario(rec);
    Host host;
    LoadedModule& navcompass = host.load(module_path("navcompass"));
    GaugeInstance& gmk = host.install(navcompass, "GMK");
    host.install(navcompass, "PultGMK");
    ScenarioRunner runner(host, replay);
    RecordingPlayer player(rec);
    runner.drive_after_model([&player](SimulatedAircraft& a, double t) { player(a, t); });
    for (double t = 15; t < rec.duration_s(); t += 10) {
        runner.run_until(t);
        const double heading = host.aircraft().get(token::magnetic_heading_deg);
        const double card = gmk.element_with_bitmap(9285).value;
        EXPECT_LT(std::abs(std::remainder(card - heading, 360.0)), 1.0) << "t = " << t << " s: card " << card << ", heading " << heading;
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
    GaugeInstance& turn_indicator = host.install(toral, "Kutna_Brzina_Skretanja");

    ExternalFlight flight;
    int right_banks = 0, left_banks = 0, ball_left = 0, ball_right = 0;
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
        // The long hand turns 0.36 degrees a metre from 12 o'clock; the
        // recording's first layout has no indicated altitude: the true one
        // as an altimeter at FlightGear's setting reads it.
        const double metres = (altimeter.element_with_bitmap(2400).value + 97.2) / 0.36;
        EXPECT_NEAR(metres,
                    indicated_altitude_m(s.values[field_index("altitude_ft")] * 0.3048,
                                         s.values[field_index("pressure_inhg")] * hpa_per_inhg, standard_pressure_hpa),
                    1.0);

        // In a skid the pendulum (it hangs from the top) swings the ball's
        // way: its tip right, a smaller angle, with FlightGear's ball right
        // (a negative slip-skid reading). The attitude indicator stores the
        // sideslip it reads a frame later.
        const double slip = rec.at(t - 2.0 / ticks_per_second).values[field_index("slip_skid")];
        if (t > 1 && std::abs(slip) > 0.2 && std::abs(rec.at(t).values[field_index("slip_skid")] - slip) < 0.05) {
            const double pendulum = turn_indicator.element_with_bitmap(4510).needle_angle;
            EXPECT_EQ(pendulum < 0 ? -1 : 1, slip < 0 ? -1 : 1) << "pendulum " << pendulum << ", slip-skid " << slip;
            (slip > 0 ? ball_left : ball_right)++;
        }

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
    EXPECT_GT(ball_left + ball_right, 18);
}

}  // namespace
}  // namespace bench::testing
