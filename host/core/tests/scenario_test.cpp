// Scenarios and the simulated aircraft: the parser's errors, the default
// flight, and a runner that sets, ramps, sends keys and clicks on time.
#include <gtest/gtest.h>

#include <string>

#include "bench/default_flight.h"
#include "bench/flight.h"
#include "bench/scenario.h"
#include "bench_test.h"

namespace bench::testing {
namespace {

// Wraps event objects in an otherwise valid scenario, so that an error found in the result comes
// from the events. The text is pasted in as it stands: the caller writes the commas between
// events, and broken events reach the parser unchanged. The duration also bounds the times an
// event may have: with the default of 10 s, an event at 20 is refused.
std::string with_events(const std::string& events, double duration = 10) {
    return R"({"name": "t", "duration": )" + std::to_string(duration) + R"(, "events": [)" + events + "]}";
}

// Six panels share three flights, so a panel tied to the wrong aircraft shows up as a wrong flight
// name.
TEST(ScenarioParser, ReadsEveryAircraftsDefaultFlight) {
    const struct {
        const char* panel;
        const char* name;
    } cases[] = {{"toral", "Helicopter flight"}, {"veska", "Helicopter flight"}, {"jet", "Jet flight"},
                 {"fuel", "Twin flight"},    {"navigation", "Twin flight"}, {"twin", "Twin flight"}};
    for (const auto& c : cases) {
        const Scenario s = default_flight_for(c.panel);
        EXPECT_EQ(s.name, c.name) << c.panel;
        EXPECT_GT(s.duration_s, 300) << c.panel;
        EXPECT_GE(s.snapshots.size(), 10u) << c.panel;
        // Steps may share a time but may not go back in time. Starting at 1 keeps `i - 1` from
        // wrapping round when there are no steps.
        for (std::size_t i = 1; i < s.steps.size(); ++i) EXPECT_LE(s.steps[i - 1].at_s, s.steps[i].at_s);
    }
    // Asked without a panel, the default is the helicopter's flight. A panel nobody knows gives an
    // empty aircraft name rather than an exception.
    EXPECT_EQ(default_flight().name, "Helicopter flight");
    EXPECT_EQ(aircraft_of_panel("no_such_panel"), "");
}

// A scenario the parser must refuse, with a fragment its message must contain. A fragment leaves
// the rest of the wording free to change.
struct BadScenario {
    std::string text;
    const char* says;
};

TEST(ScenarioParser, ReportsWhereAndWhatIsWrong) {
    // Broken JSON is reported by line and column, both counted from 1: the doubled comma stands on
    // the third line, and the byte 0xFF is the 19th of its text. Well-formed JSON with a wrong
    // meaning is reported by its place in the scenario instead, such as `events[0]` or
    // `snapshots[0]`. The key 4294967296 is 2^32, one more than 32 bits hold.
    const BadScenario cases[] = {
        {"{\"duration\": 10,\n  \"events\": [\n   {\"at\": 1,, }]}", "f.json:3:"},
        {"[1, 2]", "top level: a scenario is a JSON object"},
        {R"({"events": []})", "\"duration\" is missing"},
        {R"({"duration": -1})", "duration: must be a number of seconds above 0"},
        {R"({"duration": 10, "colour": "red"})", "unknown member \"colour\""},
        {R"({"duration": 10, "clock": "25:00:00"})", "clock: \"25:00:00\" is not a time of day"},
        {R"({"duration": 10, "snapshots": [11]})", "snapshots[0]: must lie within the scenario's duration"},
        {with_events(R"({"set": {"altitude_m": 1}})"), "events[0]: \"at\" is missing"},
        {with_events(R"({"at": 20, "set": {"altitude_m": 1}})"), "events[0]: \"at\" must lie within"},
        {with_events(R"({"at": 1, "set": {"altitude": 1}})"), "events[0]: unknown variable \"altitude\""},
        {with_events(R"({"at": 1, "set": {"altitude_m": "high"}})"), "must be a finite number"},
        {with_events(R"({"at": 1, "ramp": {"altitude_m": 5}})"), "\"over\" is missing"},
        {with_events(R"({"at": 1, "ramp": {"altitude_m": 5}, "over": 0})"), "\"over\" must be a positive"},
        {with_events(R"({"at": 1, "set": {"altitude_m": 5}, "key": 5})"), "one action per event"},
        {with_events(R"({"at": 1})"), "an event needs an action"},
        {with_events(R"({"at": 1, "key": "0xZZ"})"), "\"key\" must be a whole number"},
        {with_events(R"({"at": 1, "key": 4294967296})"), "\"key\" must be a whole number"},
        {with_events(R"({"at": 1, "click": "Brzinomjer", "area": 0})"), "\"click\" must name a gauge"},
        {with_events(R"({"at": 1, "click": "m!g"})"), "a click needs \"area\", or \"x\" and \"y\""},
        {with_events(R"({"at": 1, "click": "m!g", "area": 1.5})"), "\"area\" must be a whole number"},
        {with_events(R"({"at": 1, "click": "m!g", "area": 0, "x": 1})"), "not both"},
        {with_events(R"({"at": 1, "click": "m!g", "x": 1, "y": 2, "button": "middle"})"), "\"button\" must be"},
        {with_events(R"({"at": 1, "failure": 6})"), "a failure needs \"active\""},
        {with_events(R"({"at": 1, "window": 62, "visible": 1})"), "\"visible\": true or false"},
        {with_events(R"({"at": 1, "key": 5, "over": 2})"), "\"over\" belongs to a \"ramp\" event"},
        {with_events(R"({"at": 1, "key": 5, "otherwise_key": 2})"), "belongs to a \"click\" event"},
        {with_events(R"({"at": 1, "key": "engine_9_fuel_cutoff"})"), "names no key event the bench knows: \"engine_9_fuel_cutoff\""},
        {with_events(R"({"at": 1, "click": "m!g", "area": 0, "otherwise_key": "battery"})"), "\"otherwise_key\" names no key event"},
        {with_events(R"({"at": 1, "failure": "wings", "active": true})"), "names no failure the bench knows: \"wings\" (adf_receiver, pitot"},
        // Bytes from the file are shown escaped, never raw to a terminal.
        {R"({"duration": 10, "\u001b[31mred": 1})", "unknown member \"\\x1B[31mred\""},
        {"{\"duration\": 10, \"\xff\xfe\": 1}", "f.json:1:19: not valid JSON: '\"\\xFF'"},
        {"{\"duration\": 10, \"snapshots\": [\x1b[2J]}", "f.json:1:32: not valid JSON: [<U+001B>'"},
    };
    for (const BadScenario& c : cases) {
        // Names the failing case in the output, since all the cases share the same checks.
        SCOPED_TRACE(c.text);
        try {
            // "f.json" is only the name that messages begin with; the text is handed over directly
            // and no such file is opened.
            parse_scenario(c.text, "f.json");
            // Records the failure and goes on, so one case accepted by mistake does not hide the
            // cases after it.
            ADD_FAILURE() << "no error";
        } catch (const ScenarioError& e) {
            const std::string what = e.what();
            // With a start position of 0, `rfind` can match only at the very beginning, which
            // makes this a test of the prefix.
            EXPECT_EQ(what.rfind("f.json:", 0), 0u) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
}

// Cuts the text at 0, 7, 14 and so on, always short of its full length, so the empty text is tried
// too. Each cut must end in a ScenarioError; any other exception fails the test. White space after
// the last brace of the default flight could break this, as a cut that loses nothing else still
// leaves valid JSON.
TEST(ScenarioParser, EveryCutOfTheDefaultFlightFailsCleanly) {
    const std::string& text = default_flight_json();
    for (std::size_t length = 0; length < text.size(); length += 7) {
        EXPECT_THROW(parse_scenario(text.substr(0, length), "cut.json"), ScenarioError) << "cut at " << length;
    }
}

// A file that cannot be read raises the same exception type as a text that cannot be parsed, so
// one handler covers both.
TEST(ScenarioParser, MissingFileIsAnErrorNamingIt) {
    EXPECT_THROW(read_scenario("no/such/flight.json"), ScenarioError);
}

// A file without end is read no further than a scenario may be long.
TEST(ScenarioParser, AFileLargerThanAScenarioIsRefusedUnread) {
    // /dev/zero supplies bytes without end and reports no useful size, so the limit has to hold on
    // what is actually read. A reader that waited for the end of the file would never return here.
    try {
        read_scenario("/dev/zero");
        ADD_FAILURE() << "read";
    } catch (const ScenarioError& e) {
        EXPECT_NE(std::string(e.what()).find("/dev/zero: larger than a scenario may be (16 MiB)"), std::string::npos) << e.what();
    }
    // The limit holds for text handed straight to the parser as well; this one is a single byte
    // over it.
    EXPECT_THROW(parse_scenario(std::string(largest_scenario_bytes + 1, ' '), "big.json"), ScenarioError);
}

// Keys and failures go by the vocabulary's names (the code's or the
// simulator's spelling), or by number.
TEST(ScenarioParser, KeysAndFailuresByName) {
    const Scenario s = parse_scenario(with_events(R"(
        {"at": 1, "key": "engine_1_fuel_cutoff"},
        {"at": 2, "key": "TOGGLE_MASTER_BATTERY"},
        {"at": 3, "key": "0x102C1"},
        {"at": 4, "failure": "pitot", "active": true},
        {"at": 5, "failure": 20, "active": false},
        {"at": 6, "click": "m!g", "area": 0, "otherwise_key": "engine_starter"})"),
                                      "names.json");
    // Stops the test here on a wrong count, because the lines below index the steps.
    ASSERT_EQ(s.steps.size(), 6u);
    // `std::get` throws when the step holds another kind of action, so each of these lines checks
    // the kind as well as the id.
    EXPECT_EQ(std::get<KeyStep>(s.steps[0].action).id, key::engine_1_fuel_cutoff);
    EXPECT_EQ(std::get<KeyStep>(s.steps[1].action).id, key::toggle_master_battery);
    // The simulator's spelling and the bare number 0x102C1 end at the same id, so later code need
    // not know how the key was written.
    EXPECT_EQ(std::get<KeyStep>(s.steps[2].action).id, key::toggle_master_battery);
    EXPECT_EQ(std::get<FailureStep>(s.steps[3].action).failure, gauge::failure_key::pitot);
    EXPECT_EQ(std::get<FailureStep>(s.steps[4].action).failure, gauge::failure_key::tachometer);
    // The key of `otherwise_key` travels inside the click step as its fallback and is not a step
    // of its own; the count of six above depends on that.
    EXPECT_EQ(std::get<ClickStep>(s.steps[5].action).fallback->id, key::engine_starter);
    EXPECT_EQ(s.steps[3].describe(), "failure 6 (pitot) on");
    // The event gave no value, so the key is sent with 0. The description shows both number and
    // name, whichever of them the file used.
    EXPECT_EQ(s.steps[0].describe(), "key event 0x101C3 (ENGINE_1_FUEL_CUTOFF) value 0");
}

// `find_variable` returns a list, because one name may stand for several places: setting
// `altitude_m` writes tokens 73 and 74. `set_variable` takes the whole list, while reading back
// uses its first entry. An unknown name gives an empty list, so `front()` may be called only on
// names known to exist.
TEST(SimulatedAircraftTable, NamedVariablesReachWhatTheModulesRead) {
    Host host;
    SimulatedAircraft& a = host.aircraft();
    set_variable(a, find_variable("altitude_m"), 500);
    EXPECT_DOUBLE_EQ(a.get(73), 500);
    EXPECT_DOUBLE_EQ(a.get(74), 500);  // until the model derives the indicated altitude
    set_variable(a, find_variable("vertical_speed_ms"), 10);
    // The token holds 256 units for each m/s, so 10 m/s is stored as 2560.
    EXPECT_DOUBLE_EQ(a.get(65), 2560);  // the vertical speed indicator reads 10 m/s
    set_variable(a, find_variable("rotor_rpm_pct"), 100);
    // Full rotor speed is stored as 16384, so 50 % would be 8192.
    EXPECT_DOUBLE_EQ(a.get(136), 16384);
    set_variable(a, find_variable("fuel_left_tank_gal"), 12);
    EXPECT_DOUBLE_EQ(a.aircraft_var(379, a.units_id("gallon"), 0), 12);
    // Frequencies are named in kHz and MHz; the modules read BCD digits.
    set_variable(a, find_variable("adf_frequency_khz"), 345);
    // Each decimal digit takes four bits: 345 kHz is stored as hexadecimal 0x0345, not as the
    // number 345.
    EXPECT_EQ(a.get_bits(16), 0x0345u);
    EXPECT_DOUBLE_EQ(get_variable(a, find_variable("adf_frequency_khz").front()), 345);
    set_variable(a, find_variable("com_frequency_mhz"), 123.45);
    // Four digits are kept and the leading 1 is dropped: 123.45 MHz becomes 0x2345. Reading puts
    // the 100 MHz back, which the next check shows.
    EXPECT_EQ(a.get_bits(bench_token::com_frequency_bcd), 0x2345u);
    EXPECT_NEAR(get_variable(a, find_variable("com_frequency_mhz").front()), 123.45, 1e-9);
    // `token:` with a number reaches a token that has no name of its own; without the number it
    // finds nothing.
    set_variable(a, find_variable("token:999"), 7);
    EXPECT_DOUBLE_EQ(a.get(999), 7);
    EXPECT_TRUE(find_variable("token:").empty());
    EXPECT_TRUE(find_variable("no_such_thing").empty());
}

// The aircraft's store only logs key events; the flight model applies
// them, in order, at its next step.
TEST(SimulatedAircraftKeys, SwitchesToggleAndTheDirectionFinderSteps) {
    Host host;
    SimulatedAircraft& a = host.aircraft();
    FlightModel model;
    // Logs a key event and runs one step, so its effect can be read as soon as this returns.
    // Events logged earlier and still waiting are applied in that same step.
    auto send = [&](std::uint32_t id, std::uint32_t value) {
        host.trigger_key_event(id, value);
        model.step(a, 1.0 / ticks_per_second);
    };
    host.trigger_key_event(key::toggle_master_battery, 0);
    EXPECT_EQ(a.get(token::battery_master), 0);  // logged, not yet applied
    model.step(a, 1.0 / ticks_per_second);
    EXPECT_EQ(a.get(token::battery_master), 1);
    send(key::toggle_master_battery, 0);
    EXPECT_EQ(a.get(token::battery_master), 0);
    // Two events in one frame both count.
    host.trigger_key_event(key::toggle_generator_2_switch, 0);
    host.trigger_key_event(key::toggle_generator_2_switch, 0);
    // Three toggles are now waiting for one step, which takes the switch from 0 to 1, to 0 and to
    // 1 again.
    send(key::toggle_generator_2_switch, 0);
    EXPECT_EQ(a.get(token::generator_2_switch), 1);

    a.set_bits(token::adf_frequency_bcd, 0x0349);
    // The units digit goes from 9 to 0 without a carry into the tens: 0x0349 becomes 0x0340, not
    // 0x0350.
    send(key::adf_1_inc, 0);  // units up wraps within the digit
    EXPECT_EQ(a.get_bits(token::adf_frequency_bcd), 0x0340u);
    send(key::adf_100_dec, 0);  // hundreds down
    EXPECT_EQ(a.get_bits(token::adf_frequency_bcd), 0x0240u);
    // The value of this key is already in BCD and is stored as it is, so a caller must not pass
    // 512 in decimal.
    send(key::adf_set, 0x0512);
    EXPECT_EQ(a.get_bits(token::adf_frequency_bcd), 0x0512u);

    // Compared with the setting found here, so the test does not depend on the altimeter's
    // starting value.
    const double setting = a.get(token::kohlsman_inhg);
    send(key::kohlsman_inc, 0);
    EXPECT_NEAR(a.get(token::kohlsman_inhg), setting + 0.01, 1e-12);
}

// The barometric altimeters read the altitude the static pressure gives
// with their reference set: on a day of standard pressure, set to it, the
// true altitude; each hPa more on the setting about 8.4 m higher near sea
// level; on a low-pressure day, set to standard, the aircraft reads high.
TEST(FlightModelTest, TheAltimeterReadsTheAltitudeForItsSetting) {
    // One inHg is 33.8639 hPa, so a setting of 29.9213 inHg is 1013.25 hPa. The rows 10 hPa off
    // allow more error because the height of one hPa is itself only approximate.
    const struct {
        double altitude_m, setting_inhg, sea_level_hpa, indicated_m, within_m;
    } cases[] = {
        {0, 29.9213, 1013.25, 0, 0.1},
        {1500, 29.9213, 1013.25, 1500, 0.1},
        {0, (1013.25 + 10) / 33.8639, 1013.25, 83.5, 1.5},     // setting 10 hPa high: about 84 m higher
        {0, (1013.25 - 10) / 33.8639, 1013.25, -83.5, 1.5},
        {300, 29.9213, 1003.25, 300 + 83.5, 2.0},             // a low day, standard set: reads high
        {300, 1003.25 / 33.8639, 1003.25, 300, 0.5},          // the day's pressure set: reads true
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.altitude_m << " m, setting " << c.setting_inhg << " inHg, sea level "
                                        << c.sea_level_hpa << " hPa");
        // A new host and model for each row, so that no pressure or altitude carries over from the
        // row before.
        Host host;
        SimulatedAircraft& a = host.aircraft();
        FlightModel model;
        set_variable(a, find_variable("altitude_m"), c.altitude_m);
        set_variable(a, find_variable("kohlsman_inhg"), c.setting_inhg);
        set_variable(a, find_variable("sea_level_pressure_hpa"), c.sea_level_hpa);
        // The indicated altitude is derived in the step, not when the variables are set; without
        // this line it would not yet reflect the pressures.
        model.step(a, 1.0 / ticks_per_second);
        EXPECT_NEAR(a.get(token::indicated_altitude_m), c.indicated_m, c.within_m);
        EXPECT_DOUBLE_EQ(a.get(token::altitude_m), c.altitude_m);  // the radio altimeter's source is the true one
    }
}

// One engine is taken through its whole life, and each stage starts from the state the last one
// left, so the order of the key events matters.
TEST(FlightModelTest, StarterAndFuelRunAnEngineUpAndCutOffStopsIt) {
    Host host;
    SimulatedAircraft& a = host.aircraft();
    FlightModel model;
    // Simulates whole steps only; a part of a step left over in `seconds` is dropped.
    auto run = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * ticks_per_second); ++i) model.step(a, 1.0 / ticks_per_second);
    };
    set_variable(a, find_variable("fuel_feed_tank_gal"), 50);
    host.trigger_key_event(key::engine_starter, 0);  // starter without power: nothing turns
    run(5);
    EXPECT_EQ(model.engine_speed_pct(a, 0), 0);
    host.trigger_key_event(key::toggle_master_battery, 0);  // battery on
    // Both events wait for the next step and are applied in the order sent, so the battery is on
    // before the starter is handled.
    host.trigger_key_event(key::engine_starter, 0);  // starter, no fuel: the engine only turns
    run(20);
    // Without fuel the engine settles at about 25 %, the speed the starter alone can give it.
    EXPECT_NEAR(model.engine_speed_pct(a, 0), 25, 1);
    host.trigger_key_event(key::engine_1_fuel_on, 0);  // fuel on: it lights and runs up
    run(30);
    EXPECT_GT(model.engine_speed_pct(a, 0), 70);
    EXPECT_GT(get_variable(a, find_variable("engine1_gas_temp_c").front()), 400);
    // The limit of 30 lies just above the starter's 25 %, so an engine that is merely being turned
    // passes and one that has lit does not.
    EXPECT_LT(model.engine_speed_pct(a, 1), 30);  // engine 2 has no fuel
    host.trigger_key_event(key::engine_1_fuel_cutoff, 0);  // cut-off
    run(40);
    EXPECT_LT(model.engine_speed_pct(a, 0), 1);
}

TEST(FlightModelTest, SelectedTanksDrainWhileTheEngineRuns) {
    Host host;
    SimulatedAircraft& a = host.aircraft();
    FlightModel model;
    set_variable(a, find_variable("fuel_feed_tank_gal"), 50);
    set_variable(a, find_variable("fuel_left_tank_gal"), 50);
    // Reads the first place behind a name, so the name must be one that `find_variable` knows.
    auto gallons = [&](const char* name) { return get_variable(a, find_variable(name).front()); };
    auto run = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * ticks_per_second); ++i) model.step(a, 1.0 / ticks_per_second);
    };
    host.trigger_key_event(key::fuel_selector_set, 6);  // the feed tank
    host.trigger_key_event(0x102C1, 0);  // battery
    host.trigger_key_event(0x101BF, 0);
    host.trigger_key_event(0x102B0, 0);
    run(120);
    EXPECT_LT(gallons("fuel_feed_tank_gal"), 49);
    // Exact equality on purpose: a tank that is not selected must not lose even a rounding error.
    EXPECT_DOUBLE_EQ(gallons("fuel_left_tank_gal"), 50);
    EXPECT_DOUBLE_EQ(gallons("fuel_total_gal"), gallons("fuel_feed_tank_gal") + 50);

    host.trigger_key_event(0x101AA, 17);  // every tank shares the burn
    // The new selection is only logged so far, so this is still the level before the shared burn
    // begins.
    const double feed = gallons("fuel_feed_tank_gal");
    run(60);
    EXPECT_LT(gallons("fuel_left_tank_gal"), 50);
    // Both tanks must have lost the same amount. The left one stood at exactly 50 until now, so
    // its loss is 50 less what remains.
    EXPECT_NEAR(feed - gallons("fuel_feed_tank_gal"), 50 - gallons("fuel_left_tank_gal"), 1e-9);

    host.trigger_key_event(0x101AA, 0);  // selector off: the engine starves
    run(40);
    // Fuel is still in the tanks, so it is the selector alone that stops the engine.
    EXPECT_LT(model.engine_speed_pct(a, 0), 1);
}

TEST(FlightModelTest, HelicopterRotorIsGovernedAndTheBusFollowsTheGenerators) {
    Host host;
    SimulatedAircraft& a = host.aircraft();
    FlightModel model;
    // Reads a variable by name at the moment of the call, so each check sees the state after the
    // latest run.
    auto value = [&](const char* name) { return get_variable(a, find_variable(name).front()); };
    auto run = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * ticks_per_second); ++i) model.step(a, 1.0 / ticks_per_second);
    };
    set_variable(a, find_variable("rotorcraft"), 1);
    set_variable(a, find_variable("fuel_feed_tank_gal"), 100);
    EXPECT_EQ(value("bus_volts"), 0);
    host.trigger_key_event(0x102C1, 0);  // battery
    run(1);
    EXPECT_DOUBLE_EQ(value("bus_volts"), 24);
    host.trigger_key_event(0x101BF, 0);
    host.trigger_key_event(0x101C4, 0);
    host.trigger_key_event(0x102B0, 0);
    run(40);
    EXPECT_GT(value("engine1_gas_temp_c"), 400);
    // Running engines alone do not raise the bus above the battery's 24 V; it takes a generator
    // switch, which lifts it to 28.5 V below.
    EXPECT_DOUBLE_EQ(value("bus_volts"), 24);  // generators still off
    host.trigger_key_event(0x1033B, 0);
    run(1);
    EXPECT_DOUBLE_EQ(value("bus_volts"), 28.5);
    // The sign gives the direction: below zero, current flows into the battery.
    EXPECT_LT(value("battery_load_a"), 0);  // charging
    set_variable(a, find_variable("collective"), 0.45);  // hover
    run(30);
    // With the collective raised, the rotor must still be held within half a percent of 95, and
    // the engines must carry the load equally.
    EXPECT_NEAR(value("rotor_rpm_pct"), 95, 0.5);
    EXPECT_NEAR(value("engine1_speed_pct"), value("engine2_speed_pct"), 1e-9);
    EXPECT_GT(value("oil_pressure_kgf"), 3);
}

TEST(FlightModelTest, DirectionFinderBearingIsTheBeaconsRelativeToTheNose) {
    Host host;
    SimulatedAircraft& a = host.aircraft();
    FlightModel model;
    set_variable(a, find_variable("battery_master"), 1);
    set_variable(a, find_variable("adf_station_bearing_deg"), 30);
    const struct {
        // The expected value is the station's bearing less the heading, brought into 0 to 360: 30
        // - 90 = -60 gives 300, and 30 - 350 = -320 gives 40. With the nose on the beacon the
        // result must be 0, not 360.
        double heading, relative;
    } cases[] = {{0, 30}, {90, 300}, {350, 40}, {30, 0}};
    for (const auto& c : cases) {
        set_variable(a, find_variable("heading_deg"), c.heading);
        model.step(a, 1.0 / ticks_per_second);
        EXPECT_NEAR(get_variable(a, find_variable("adf_bearing_deg").front()), c.relative, 1e-9) << c.heading;
        EXPECT_GT(get_variable(a, find_variable("adf_signal").front()), 10);
    }
}

TEST(ScenarioRunnerTest, AppliesStepsOnTimeAndRampsLinearly) {
    // The ramp at 2 s is written before the events at 1 s, so the file's order does not decide the
    // order in which steps are applied.
    const Scenario s = parse_scenario(with_events(R"(
        {"at": 0, "set": {"altitude_m": 100}},
        {"at": 2, "ramp": {"altitude_m": 200}, "over": 4},
        {"at": 1, "key": "0x102C1", "note": "battery"},
        {"at": 1, "failure": 6, "active": true},
        {"at": 1.5, "click": "absent_module!Gauge", "area": 0},
        {"at": 1.5, "click": ["absent_module!Gauge", "other!Gauge"], "area": 0, "otherwise_key": "0x1033B"})"),
                                      "f.json");
    Host host;
    ScenarioRunner runner(host, s);
    runner.run_until(0.5);
    EXPECT_DOUBLE_EQ(host.aircraft().get(73), 100);
    EXPECT_EQ(host.aircraft().get(364), 0);
    // A later call carries on from where the last one stopped, so the times given to the runner
    // must rise.
    runner.run_until(4);
    EXPECT_EQ(host.aircraft().get(364), 1);
    EXPECT_TRUE(host.aircraft().failure_active(gauge::failure_key::pitot));
    EXPECT_EQ(host.aircraft().get(565), 1);  // the fallback key of a click with no switch on the panel
    // The ramp climbs from 100 to 200 between 2 s and 6 s, 25 m each second, so it stands at 150
    // after 4 s. The tolerance of 3 m is worth 0.12 s of climb.
    EXPECT_NEAR(host.aircraft().get(73), 150, 3);  // halfway, to within a frame
    runner.run_until(10);
    // Exact, not near: a ramp ends on its target whatever the length of a frame.
    EXPECT_DOUBLE_EQ(host.aircraft().get(73), 200);
    EXPECT_TRUE(runner.finished());
    EXPECT_EQ(runner.frames(), 10u * ticks_per_second);
    // The click on a gauge that is not on the panel is kept, marked.
    int skipped = 0;
    // Two clicks name absent gauges, but only the one without a fallback key counts as not
    // applied; the other was carried out by its key.
    for (const TimelineEntry& e : runner.timeline()) skipped += e.applied ? 0 : 1;
    EXPECT_EQ(skipped, 1);
}

class ScenarioClickTest : public ModuleTest {
protected:
    // Uses the first module of the build, so at least one must have been built: `front()` on an
    // empty list is undefined.
    ScenarioClickTest() : ModuleTest(built_modules().front()) {}
};

TEST_F(ScenarioClickTest, ClicksTheNamedAreaOfAnInstalledGauge) {
    // The first gauge of this build with a child mouse area.
    for (GAUGEHDR* g : module.gauges()) {
        // The gauge must be on the host before the runner can click it, and its mouse areas are
        // read from the installed instance.
        GaugeInstance& inst = install(g->gauge_name);
        for (const MouseArea& area : inst.mouse_areas()) {
            // Passes over areas that are not child rectangles or do not take a single left click,
            // the kind of click the scenario below sends.
            if (area.record->rect_type != MOUSE_RECT_CHILD || (area.record->mouse_flags & MOUSE_LEFTSINGLE) == 0) continue;
            const Scenario s = parse_scenario(with_events(R"({"at": 1, "click": ")" + module.name() + "!" +
                                                          g->gauge_name + R"(", "area": 0})"),
                                              "f.json");
            ScenarioRunner runner(host, s);
            runner.run_until(2);
            // Stops here when nothing was logged, since `back()` on an empty timeline is
            // undefined.
            ASSERT_FALSE(runner.timeline().empty());
            EXPECT_TRUE(runner.timeline().back().applied) << runner.timeline().back().text;
            EXPECT_EQ(runner.timeline().back().text.find("no mouse area"), std::string::npos);
            // One suitable gauge is enough; the rest of the module is not tried.
            return;
        }
    }
    // Reached when no gauge has such an area. That is a property of the module and not an error,
    // so the test is skipped rather than failed.
    GTEST_SKIP() << "no gauge of " << module.name() << " takes clicks";
}

}  // namespace
}  // namespace bench::testing
