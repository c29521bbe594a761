// The needles the artwork checks drive, and how: each needle of a
// calibrated or callback-driven dial, the gauges installed before it whose
// state it reads, what it needs to read at all, and the aircraft set to a
// value on its dial. The reading check holds each against its numerals,
// the label check keeps each off the face's words over its whole travel.
#pragma once

#include <functional>

#include "artwork_records.h"

namespace bench::testing {
// Each program's own copy: the table's drives are local helpers of the checks.
namespace {

// Enough updates for the slowest needle (9 degrees an update) to cross its
// whole dial.
constexpr int updates_to_settle = 45;

using Drive = std::function<void(Host&, double value)>;

// Sets one token variable to value × units per dial unit.
Drive token(std::uint32_t id, double units_per_value, double offset = 0) {
    return [=](Host& host, double v) { host.aircraft().set(id, v * units_per_value + offset); };
}

struct NeedleDial {
    const char* module;
    const char* gauge;
    std::uint32_t needle;              // the needle's bitmap
    std::vector<const char*> before;   // gauges installed first, whose state this one reads
    std::function<void(Host&)> setup;  // what the dial needs to read at all
    Drive drive;                       // the aircraft at a dial value
    std::size_t nth_needle = 0;        // among needles of the same bitmap
    std::size_t nth_scale = 0;         // among the scales about the needle's pivot
    // The values the instrument can show at all: a numeral outside them
    // (below a needle's resting stop) is not read.
    double lowest = -1e300, highest = 1e300;
};

// Powered through the start panel and with the breaker (installed second)
// on: what the power plant's pitch and twin revolution indicators need.
void power_plant_supply_and_breaker(Host& host) {
    host.aircraft().set(token::bus_volts, 27);
    host.frame();
    host.click(*host.instances().at(1), 10, 10);
}

// "ITE-1" shows its sensor's curve of the engine speed, not the speed
// itself: the speed at which it shows a reading (on the rising side).
Drive single_revolutions_showing() {
    return [](Host& host, double shown) {
        auto curve = [](double p) { return -0.0292 * p * p + 5.9415 * p - 204.05; };
        double low = 43.0, high = 101.7;
        for (int i = 0; i < 60; ++i) {
            const double mid = (low + high) / 2;
            (curve(mid) < shown ? low : high) = mid;
        }
        host.aircraft().set(token::engine_1_speed_frac16384, low / 100 * 16384);
    };
}

constexpr double celsius_per_rankine = 0.556;

// "SKES-2027" reads only powered, with its breaker (installed first) on and
// the selector (installed second) off its "ВЫКЛ." stop: at "СУММА" the
// total needle shows, at a single tank the tank needle.
std::function<void(Host&)> quantity_indicator_at(int selector_position) {
    return [selector_position](Host& host) {
        host.aircraft().set(token::bus_volts, 27);
        host.frame();
        host.click(*host.instances().at(0), 15, 30);
        GaugeInstance& selector = *host.instances().at(1);
        for (int i = 0; i < 5; ++i) host.click(selector, 50, 100);
        for (int i = 0; i < selector_position; ++i) host.click(selector, 200, 100);
    };
}
constexpr int selector_total = 1, selector_left_tank = 3;
constexpr double litres_per_gallon = 3.78541;

// The tanks' quantities in litres, as the simulator gives them in gallons.
Drive tanks_litres(double feed_share, double left_share) {
    return [=](Host& host, double litres) {
        host.aircraft().set_aircraft_var(aircraft_var::feed_tank_quantity, units::gallon, 0,
                                         litres * feed_share / litres_per_gallon);
        host.aircraft().set_aircraft_var(aircraft_var::left_tank_quantity, units::gallon, 0,
                                         litres * left_share / litres_per_gallon);
        host.aircraft().set_aircraft_var(aircraft_var::right_tank_quantity, units::gallon, 0,
                                         litres * (1 - feed_share - left_share) / litres_per_gallon);
    };
}

// A dial of "ADF" with stops at both ends: its down spot clicked to the
// bottom stop, then its up spot once per step to the value.
Drive adf_clicks(std::pair<int, int> down, std::pair<int, int> up, int steps) {
    return [=](Host& host, double value) {
        GaugeInstance& panel = *host.instances().back();
        for (int i = 0; i < steps; ++i) host.click(panel, down.first, down.second);
        for (int i = 0; i < static_cast<int>(value + 0.5); ++i) host.click(panel, up.first, up.second);
    };
}

const NeedleDial needle_dials[] = {
    // Toral main panel.
    {"toral_mainpanel", "Brzinomjer", 1800, {}, nullptr, token(token::indicated_airspeed_kt, 1 / 1.85436)},
    {"toral_mainpanel", "Variometar", 2000, {}, nullptr, token(token::vertical_speed_ms256, 256)},
    {"toral_mainpanel", "Radio_Visinomjer", 2700, {"Prekidac_Radio_Visinomjera"},
     [](Host& host) {
         host.click(*host.instances().front(), 10, 10);
         host.aircraft().set(2, 0);
         host.aircraft().set(80, 0);
     },
     token(token::altitude_m, 1)},
    // "Visinomjer": the long hand turns once in 1000 m, the short hand once
    // in 10 km, both over the one ring of numerals (hundreds of metres).
    {"toral_mainpanel", "Visinomjer", 2400, {}, nullptr, token(token::indicated_altitude_m, 1)},
    {"toral_mainpanel", "Visinomjer", 2300, {}, nullptr, token(token::indicated_altitude_m, 10)},
    {"toral_mainpanel", "Brojac_Okretaja_Motora", 3100, {}, nullptr, token(token::rotor_speed_frac16384, 1 / 0.0061035)},
    {"toral_mainpanel", "Brojac_Okretaja_Motora", 3200, {}, nullptr, token(token::rotor_speed_frac16384, 1 / 0.0061035)},
    {"toral_mainpanel", "Brojac_Okretaja_Rotora", 3400, {}, nullptr, token(token::rotor_speed_frac16384, 1 / 0.0061035)},
    {"toral_mainpanel", "Napadni_Kut_Rotora", 4000, {}, nullptr, token(token::collective, 1 / 15.0)},
    {"toral_mainpanel", "Indikator_Malih_Brzina", 4400, {}, nullptr, token(token::vertical_speed_fps, 1 / 0.3048)},
    {"toral_mainpanel", "Kutna_Brzina_Skretanja", 4530, {}, nullptr, token(token::turn_rate, 57.296)},
    {"toral_mainpanel", "Fuel", 4710, {}, nullptr, token(token::fuel_total_gal, 1 / 3.785)},
    // Veska main panel.
    // The bank pointer, up to its stops at ±30°.
    {"veska_mainpanel", "Umjetni_Horizont_Mali", 1040, {}, nullptr, token(token::bank_deg, 1)},
    {"veska_mainpanel", "Voltmetar_Akumulatora", 1180, {}, nullptr, token(token::battery_volts, 1)},
    {"veska_mainpanel", "Voltmetar_Generatora", 1180, {}, nullptr, token(token::generator_volts, 1)},
    {"veska_mainpanel", "Ampermetar_Akumulatora", 1240, {}, [](Host& host) { host.aircraft().set(762, 0); },
     token(token::battery_load_a, 1)},
    {"veska_mainpanel", "Ampermetar_Generatora_1", 1270, {"Ampermetar_Akumulatora"}, nullptr, token(token::generator_load_a, 2)},
    // The second generator's ammeter repeats the first's current.
    {"veska_mainpanel", "Ampermetar_Generatora_2", 1300, {"Ampermetar_Akumulatora", "Ampermetar_Generatora_1"},
     nullptr, token(token::generator_load_a, 2)},
    {"veska_mainpanel", "Fuel", 1345, {}, nullptr, token(token::fuel_total_gal, 1 / 3.785)},
    {"veska_mainpanel", "Kut_Snosa", 1360, {}, nullptr,
     [](Host& host, double drift_deg) {
         host.aircraft().set(551, std::cos(drift_deg / 57.296));
         host.aircraft().set(552, std::sin(drift_deg / 57.296));
     }},
    // Temperature: reading r gives (210 r + 500) °C at a factor of 100 %.
    {"veska_mainpanel", "Temperature", 1060, {}, [](Host& host) { host.aircraft().set(136, 100 / 0.0061035); },
     token(token::collective, 1 / 210.0, -500 / 210.0)},
    {"veska_mainpanel", "Temperature", 1070, {}, [](Host& host) { host.aircraft().set(136, 100 / 0.0061035); },
     token(token::collective, 1 / 210.0, -500 / 210.0)},
    {"veska_mainpanel", "Temperature", 1080, {}, [](Host& host) { host.aircraft().set(136, 100 / 0.0061035); },
     token(token::collective, 1 / 210.0, -500 / 210.0)},
    {"veska_mainpanel", "Temperature", 1090, {}, [](Host& host) { host.aircraft().set(136, 100 / 0.0061035); },
     token(token::collective, 1 / 210.0, -500 / 210.0)},
    // "ADF": the units pointers over the panel's rings of digits, and the
    // mode knob's line over its four words, set by clicking.
    {"navcompass", "ADF", 13680, {}, nullptr, adf_clicks({30, 215}, {63, 215}, 9), 0},
    {"navcompass", "ADF", 13680, {}, nullptr, adf_clicks({215, 215}, {248, 215}, 9), 1},
    {"navcompass", "ADF", 13712, {}, nullptr, adf_clicks({218, 64}, {248, 64}, 3)},
    // The tuning meter, with the set powered (the compass gauge, installed
    // first, runs the direction finder) and on "КОМП": 0.067 of the
    // signal's strength. Its 0 lies below any signal the set hears.
    {"navcompass", "ADF", 13621, {"GMK"},
     [](Host& host) {
         host.aircraft().set(token::battery_master, 1);
         host.aircraft().set(token::bus_volts, 27);
     },
     [](Host& host, double meter) {
         GaugeInstance& panel = *host.instances().back();
         for (int i = 0; i < 3; ++i) host.click(panel, 218, 64);
         host.click(panel, 248, 64);
         host.aircraft().set(token::adf_signal, meter / 0.067);
     },
     0, 0, 1},
    // The fuel system's quantity indicator: one needle bitmap drawn twice,
    // the total needle over the outer scale, the tank needle over the inner.
    {"fuelsystem", "SKES-2027", 4132, {"AZS-SKES-2027", "Kran-SKES-2027"}, quantity_indicator_at(selector_total),
     tanks_litres(0.4, 0.3), 0, 0},
    {"fuelsystem", "SKES-2027", 4132, {"AZS-SKES-2027", "Kran-SKES-2027"}, quantity_indicator_at(selector_left_tank),
     tanks_litres(0, 1), 1, 1},
    // The four-engine aircraft.
    {"jetgauges", "ITE_2", 4373, {}, nullptr, token(token::engine_1_speed_pct, 1)},
    {"jetgauges", "ITE_2", 4368, {}, nullptr, token(token::engine_2_speed_pct, 1)},
    {"jetgauges", "ITE_2_2", 4389, {}, nullptr, token(token::engine_3_speed_pct, 1)},
    {"jetgauges", "ITE_2_2", 4384, {}, nullptr, token(token::engine_4_speed_pct, 1)},
    {"jetgauges", "UPRT_2_12", 4421, {}, nullptr, token(token::engine_1_lever, 0.01)},
    {"jetgauges", "UPRT_2_12", 4416, {}, nullptr, token(token::engine_2_lever, 0.01)},
    {"jetgauges", "UPRT_2_34", 4437, {}, nullptr, token(token::engine_3_lever, 0.01)},
    {"jetgauges", "UPRT_2_34", 4432, {}, nullptr, token(token::engine_4_lever, 0.01)},
    // The turn needle: 0.0245 degrees of turn per unit of the turn rate,
    // its marks at the needle's turns.
    {"jetgauges", "EUP_R", 4640, {}, nullptr, token(token::turn_rate, 1 / 0.0245)},
    // The gas temperature needle rests at 180 °C: the 0 numeral below it
    // marks the scale's start, not a reading.
    {"jetgauges", "ITG_1_Eng1", 4560, {}, nullptr,
     token(token::engine_1_gas_temp_rankine, 1 / celsius_per_rankine, 273 / celsius_per_rankine), 0, 0, 180},
    {"jetgauges", "AUASP_Pelmo", 4485, {}, nullptr, token(token::angle_of_attack_rad, 1 / 57.29578), 0, 0},
    {"jetgauges", "AUASP_Pelmo", 4533, {}, nullptr, token(token::load_factor_g620, 620), 0, 1},
    {"jetgauges", "RTMS_1", 4709, {}, nullptr, token(token::engine_1_fuel_flow_pph, 1 / 0.453592)},
    {"jetgauges", "RTMS_2", 4709, {}, nullptr, token(token::engine_2_fuel_flow_pph, 1 / 0.453592)},
    {"jetgauges", "RTMS_3", 4709, {}, nullptr, token(token::engine_3_fuel_flow_pph, 1 / 0.453592)},
    {"jetgauges", "RTMS_4", 4709, {}, nullptr, token(token::engine_4_fuel_flow_pph, 1 / 0.453592)},
    {"jetgauges", "EMI_3R_Eng1", 4752, {}, nullptr, token(token::engine_1_oil_pressure_kgf2048, 2048), 0},
    {"jetgauges", "EMI_3R_Eng1", 4752, {}, nullptr,
     token(token::engine_1_oil_temp_rankine, 1 / celsius_per_rankine, 273 / celsius_per_rankine), 1},
    {"jetgauges", "EMI_3R_Eng1", 4773, {}, nullptr, token(token::engine_1_fuel_pressure_kgf2048, 2048)},
    // The power plant's engine instruments.
    {"powerplant", "ITG-1K_L", 4240, {}, nullptr, token(token::engine_1_gas_temp_c16384, 16384)},
    {"powerplant", "ITG-1K_R", 4240, {}, nullptr, token(token::engine_2_gas_temp_c16384, 16384)},
    {"powerplant", "USHV-1K", 4400, {"Panel_Zapuska", "AZS_USHV"}, power_plant_supply_and_breaker,
     token(token::collective, 1)},
    // Its sensor's curve tops out at 98.2 %: the needle never reaches 100.
    {"powerplant", "ITE-1", 4448, {"Panel_Zapuska"}, [](Host& host) { host.aircraft().set(token::bus_volts, 27); },
     single_revolutions_showing(), 0, 0, -1e300, 98.18},
    {"powerplant", "ITE-2", 4480, {"Panel_Zapuska", "AZS_KTA-5"}, power_plant_supply_and_breaker,
     token(token::engine_2_speed_frac16384, 163.84)},
    {"powerplant", "ITE-2", 4464, {"Panel_Zapuska", "AZS_KTA-5"}, power_plant_supply_and_breaker,
     token(token::engine_1_speed_frac16384, 163.84)},
};

// The scale on the gauge whose pivot is the needle's: the gauge's static
// pictures at their places.
struct PlacedScale {
    std::uint32_t picture;
    double left, top;
    const DrawnScale* scale;
};

std::vector<PlacedScale> scales_on(const GaugeInstance& gauge,
                                          const std::map<std::uint32_t, DrawnPicture>& drawn) {
    std::vector<PlacedScale> out;
    for (const ElementState& e : gauge.elements()) {
        if (e.kind() != ELEMENT_STATIC_IMAGE && e.kind() != ELEMENT_ICON) continue;
        auto it = drawn.find(e.bitmap());
        if (it == drawn.end()) continue;
        for (const DrawnScale& s : it->second.scales)
            out.push_back({e.bitmap(), static_cast<double>(e.element->position.x),
                           static_cast<double>(e.element->position.y), &s});
    }
    return out;
}

// A dial's gauge on a host of its own, time held, installed as its row
// says (the gauges it needs first, then its setup), with its needle found.
struct InstalledDial {
    Host host;
    GaugeInstance* gauge = nullptr;
    const ElementState* needle = nullptr;

    explicit InstalledDial(const NeedleDial& dial) {
        host.hold_time(true);
        LoadedModule& module = host.load(module_path(dial.module));
        for (const char* first : dial.before) host.install(module, first);
        if (dial.setup) dial.setup(host);
        gauge = &host.install(module, dial.gauge);
        needle = &gauge->element_with_bitmap(dial.needle, dial.nth_needle);
    }
};

// The scales painted about a pivot of the gauge (within a pixel or two).
std::vector<PlacedScale> scales_around(const std::vector<PlacedScale>& placed, double pivot_x, double pivot_y) {
    std::vector<PlacedScale> out;
    for (const PlacedScale& p : placed)
        if (std::hypot(p.left + p.scale->pivot_x - pivot_x, p.top + p.scale->pivot_y - pivot_y) < 2.5)
            out.push_back(p);
    return out;
}

}  // namespace
}  // namespace bench::testing
