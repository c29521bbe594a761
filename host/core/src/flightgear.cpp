/*
 * Turns FlightGear's comma-separated lines into the bench's variables, whether offered one by one
 * or read from a recording. LineReader checks a line against the field table and yields a Sample;
 * ExternalFlight keeps the latest sample and, on apply, works out the link's state, converts the
 * readings and writes them to the aircraft. read_recording loads a file through the same reader,
 * and RecordingPlayer feeds interpolated samples into an ExternalFlight, so both paths share one
 * set of conversions and states. A field's position in the table is its index in samples, headers
 * and lookups alike. NaN stands for a reading not given, and a sample must be offered before apply
 * can use it.
 */
#include "bench/flightgear.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "bench/format.h"

namespace bench::flightgear {

namespace {

constexpr double kmh_per_kt = 1.852;
constexpr double m_per_ft = 0.3048;
// 0.3048 m per foot times 3.6, so 100 ft/s is 109.728 km/h.
constexpr double kmh_per_fps = 1.09728;
constexpr double kgf_cm2_per_psi = 0.0703070;
constexpr double degc_per_degf = 5.0 / 9.0;
// The offset that goes with degc_per_degf, since a Conversion computes value * scale + offset: 212
// degF gives 117.78 - 17.78 = 100 degC.
constexpr double degc_at_0_degf = -32.0 * 5.0 / 9.0;
// FlightGear's turn indicator counts in standard-rate turns (3 degrees a
// second, a full circle in two minutes).
constexpr double dps_per_standard_rate = 3.0;
// FlightGear's turn coordinator turns its ball about 5.7 degrees per unit
// of its slip-skid reading.
constexpr double ball_deg_per_slip_skid = 5.7;
// Avgas weighs about 6 pounds a US gallon.
constexpr double lb_per_gal_avgas = 6.0;

// A field's sane range: a value outside it is garbage, not a reading.
struct Field {
    const char* name;
    // Both ends belong to the range: a heading_true_deg of exactly 360 is still accepted.
    double low, high;
};

// The order here is the order of the columns on the wire. time_s has to stay first, because
// LineReader takes index 0 as the clock and Recording::at writes the time there; new fields go at
// the end, so that the first layout remains a prefix of the current one.
const std::vector<Field>& fields() {
    static const std::vector<Field> table = {
        {"time_s", 0, 1e7},
        {"roll_deg", -180, 180},
        {"pitch_deg", -90, 90},
        {"heading_true_deg", 0, 360},
        {"heading_magnetic_deg", -360, 720},
        {"airspeed_kt", -50, 2000},
        {"altitude_ft", -2000, 100000},
        {"altitude_agl_ft", -2000, 100000},
        {"ground_elevation_m", -500, 9000},
        {"latitude_deg", -90, 90},
        {"longitude_deg", -180, 180},
        {"vertical_speed_fps", -1000, 1000},
        {"turn_rate_dps", -50, 50},
        {"yaw_rate_dps", -500, 500},
        {"slip_skid", -50, 50},
        {"side_slip_deg", -180, 180},
        {"load_factor_g", -20, 20},
        {"alpha_deg", -180, 180},
        {"forward_speed_fps", -500, 5000},
        {"sideways_speed_fps", -2000, 2000},
        {"engine_rpm", 0, 100000},
        {"engine_running", 0, 1},
        {"egt_degf", -100, 3000},
        {"oil_temp_degf", -100, 1000},
        {"oil_pressure_psi", -10, 1000},
        {"fuel_flow_gph", -1, 10000},
        {"fuel_tank0_gal", -1, 100000},
        {"fuel_tank1_gal", -1, 100000},
        {"fuel_total_gal", -1, 200000},
        {"bus_volts", 0, 100},
        {"bus_amps", -1000, 1000},
        {"throttle", -1, 2},
        {"gear_down", 0, 1},
        {"pressure_inhg", 0, 40},
        {"adf_frequency_khz", 0, 2000},
        {"adf_bearing_deg", -360, 720},
        {"adf_in_range", 0, 1},
        {"com1_frequency_mhz", 0, 400},
        {"nav1_frequency_mhz", 0, 400},
        // Added in the protocol's second layout: recordings of the first
        // end before them.
        {"indicated_altitude_ft", -2000, 100000},
        {"battery_switch", 0, 1},
        {"avionics_switch", 0, 1},
    };
    return table;
}

// The fields of the protocol's first layout: its recordings stop there.
constexpr std::size_t first_layout_fields = 39;

// Fields that wrap at a full circle: apply brings them into 0..360 and Recording::at blends them
// the short way round. Other fields in degrees, such as roll and longitude, are treated as plain
// numbers.
bool is_angle(const std::string& field) {
    return field == "heading_true_deg" || field == "heading_magnetic_deg" || field == "adf_bearing_deg";
}

// A heading from FlightGear, on the 0..360 the instruments read.
double heading_0_360(double deg) {
    // fmod keeps the sign of its argument, so a negative result needs one more turn: -90 becomes
    // 270, 370 becomes 10 and 360 becomes 0.
    double h = std::fmod(deg, 360.0);
    return h < 0 ? h + 360.0 : h;
}

// A sample jumps when FlightGear's clock goes back (a reset or a replay
// started again) or leaps ahead (the simulator paused or was restarted).
constexpr double largest_step_s = 2.0;
// After a jump the status says so this long, then the stream is live again.
constexpr double jumped_shown_s = 2.0;

}  // namespace

// The names are taken from the field table, so a header check and an index lookup can't drift from
// the order in which values are parsed.
const std::vector<std::string>& protocol_fields() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Field& f : fields()) n.push_back(f.name);
        return n;
    }();
    return names;
}

// Each row names a protocol field, the bench variable it drives, a scale, an offset and a
// description. A field without a row, such as longitude_deg or throttle, is still parsed and
// range-checked but drives nothing. Both names in a row must exist, or constructing an
// ExternalFlight throws.
const std::vector<Conversion>& conversions() {
    // The classic simulator's signs: bank positive with the left wing down,
    // pitch positive with the nose down, headings clockwise from north,
    // climbing positive. FlightGear counts roll positive with the right
    // wing down and pitch positive nose up, so both change sign.
    static const std::vector<Conversion> table = {
        {"roll_deg", "bank_deg", -1, 0, "roll, right wing down positive -> bank, left wing down positive"},
        {"pitch_deg", "pitch_deg", -1, 0, "pitch, nose up positive -> pitch, nose down positive"},
        {"heading_true_deg", "heading_deg", 1, 0, "true heading, degrees clockwise from north (both)"},
        {"heading_magnetic_deg", "magnetic_heading_deg", 1, 0, "magnetic heading, wrapped to 0..360"},
        {"airspeed_kt", "airspeed_kmh", kmh_per_kt, 0, "indicated airspeed, knots -> km/h"},
        {"altitude_ft", "altitude_m", m_per_ft, 0, "altitude above sea level, feet -> metres (the radio altimeter's source)"},
        {"indicated_altitude_ft", "indicated_altitude_m", m_per_ft, 0, "FlightGear's altimeter, feet -> metres (a recording without it: the true altitude as an altimeter at the recorded setting reads it in standard air)"},
        {"ground_elevation_m", "ground_elevation_m", 1, 0, "ground elevation below the aircraft, metres (both)"},
        {"latitude_deg", "latitude_deg", 1, 0, "latitude, degrees north (both)"},
        {"vertical_speed_fps", "vertical_speed_ms", m_per_ft, 0, "vertical speed, ft/s -> m/s, climbing positive (both)"},
        {"turn_rate_dps", "turn_rate_dps", dps_per_standard_rate, 0, "turn indicator, standard-rate turns -> degrees a second, right positive (both)"},
        {"slip_skid", "sideslip_deg", -ball_deg_per_slip_skid, 0, "slip-skid ball, ball left positive, about 5.7 degrees per unit -> ball deflection in degrees, ball right positive"},
        {"load_factor_g", "load_factor_g", 1, 0, "load factor at the pilot, g (both)"},
        {"alpha_deg", "angle_of_attack_deg", 1, 0, "angle of attack, degrees (both)"},
        {"forward_speed_fps", "forward_speed_kmh", kmh_per_fps, 0, "speed along the nose, ft/s -> km/h, forward positive"},
        {"sideways_speed_fps", "sideways_speed_kmh", kmh_per_fps, 0, "speed across the nose, ft/s -> km/h, right positive"},
        {"pressure_inhg", "kohlsman_inhg", 1, 0, "altimeter setting, inHg (both)"},
        {"engine_rpm", "engine1_speed_pct", 100, 0, "engine speed, rpm -> % of the aircraft's full rpm (the c172p's 2700 unless --flightgear-rpm says otherwise)"},
        {"egt_degf", "engine1_gas_temp_c", degc_per_degf, degc_at_0_degf, "exhaust gas temperature, degF -> degC"},
        {"oil_temp_degf", "oil_temp_c", degc_per_degf, degc_at_0_degf, "oil temperature, degF -> degC"},
        {"oil_pressure_psi", "oil_pressure_kgf", kgf_cm2_per_psi, 0, "oil pressure, psi -> kgf/cm2"},
        {"fuel_flow_gph", "engine1_fuel_flow_pph", lb_per_gal_avgas, 0, "fuel flow, US gal/h -> lb/h of avgas"},
        {"fuel_tank0_gal", "fuel_left_tank_gal", 1, 0, "left tank, US gallons (both)"},
        {"fuel_tank1_gal", "fuel_right_tank_gal", 1, 0, "right tank, US gallons (both)"},
        {"fuel_total_gal", "fuel_total_gal", 1, 0, "fuel of all tanks, US gallons (both)"},
        {"bus_volts", "bus_volts", 1, 0, "main bus voltage, volts (both)"},
        {"battery_switch", "battery_master", 1, 0, "battery master switch, 0/1 (both)"},
        {"avionics_switch", "avionics_master", 1, 0, "avionics master switch, 0/1 (both)"},
        {"gear_down", "gear_down", 1, 0, "gear position, 1 down, 0 up (both)"},
        {"adf_frequency_khz", "adf_frequency_khz", 1, 0, "direction finder's frequency, kHz (both)"},
        {"adf_bearing_deg", "adf_bearing_deg", 1, 0, "relative bearing of the beacon, clockwise from the nose, wrapped to 0..360"},
        {"adf_in_range", "adf_signal", adf_signal_in_range, 0, "beacon in range (0/1) -> the receiver's signal strength"},
        {"com1_frequency_mhz", "com_frequency_mhz", 1, 0, "communication radio's frequency, MHz (both)"},
    };
    return table;
}

// Accepts the text only if the whole of it is one number in 100..100000: "2700" passes, "2700rpm"
// stops at the r and throws invalid_argument. The lower bound also keeps zero out of the division
// that scales engine_rpm.
double full_rpm_of(const std::string& text) {
    char* end = nullptr;
    // strtod sets errno on overflow but doesn't clear it on success, so a value left by an earlier
    // call would look like a failure here.
    errno = 0;
    const double rpm = std::strtod(text.c_str(), &end);
    // The range is written as a negated "inside" test because strtod also parses "nan", and NaN
    // fails both comparisons: this form refuses it where "rpm < 100 || rpm > 100000" would let it
    // through.
    if (text.empty() || *end != '\0' || errno == ERANGE || !(rpm >= 100 && rpm <= 100000))
        throw std::invalid_argument("--flightgear-rpm wants the engine speed FlightGear's aircraft counts as 100 %, 100 to "
                                    "100000 rpm; got '" + printable_text(text) + "'");
    return rpm;
}

// limits_ gets one entry per table row, so its size is the number of values a full sample must
// have.
LineReader::LineReader() {
    for (std::size_t i = 0; i < fields().size(); ++i) limits_.emplace_back(fields()[i].low, fields()[i].high);
    time_index_ = 0;
}

// Classifies one line without keeping any state between lines. The sample in out is written only
// when the result is sample; why then holds the readings that were out of range, or is empty if
// there were none. For refused, why is the reason; for header, both are left as they were.
LineReader::Kind LineReader::read(const std::string& raw, Sample& out, std::string& why) const {
    // Checked before the line is copied or scanned, so an oversized line costs no further work.
    if (raw.size() > longest_line) {
        why = "a line longer than a sample's longest, " + std::to_string(longest_line) + " bytes";
        return Kind::refused;
    }
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
    // The protocol writes numbers, commas and its header: any other byte
    // is not FlightGear's.
    for (const char c : line) {
        // Works whether char is signed or not: a byte above 0x7F is negative when signed and
        // caught by the first test, and large when unsigned and caught by the second. Tabs are
        // refused too.
        if (c < 0x20 || c > 0x7E) {
            why = "bytes that are not the protocol's text: \"" + printable_text(line.substr(0, 48)) + "\"";
            return Kind::refused;
        }
    }
    if (line.rfind(stream_magic, 0) == 0) {
        // The header names the fields: ours in our order, or those of the
        // first layout (a recording made before the last field was added).
        std::string expected = stream_magic;
        // The expected header grows one name at a time. When i reaches 39 it holds just the first
        // layout's names, so an older header matches there; otherwise the loop goes on to the full
        // list and the line must equal that.
        for (std::size_t i = 0; i < protocol_fields().size(); ++i) {
            if (i == first_layout_fields && line == expected) return Kind::header;
            expected += "," + protocol_fields()[i];
        }
        if (line != expected) {
            why = "the header names other fields than this bench's protocol file (an older or changed gaugebench.xml?)";
            return Kind::refused;
        }
        return Kind::header;
    }
    std::vector<double> values;
    values.reserve(limits_.size());
    std::vector<std::string> held;
    std::size_t start = 0;
    // The test is <= so that a trailing comma still produces one last, empty field, which is then
    // refused as not a number instead of being silently dropped.
    while (start <= line.size()) {
        std::size_t comma = line.find(',', start);
        std::string text = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Must come before the table is indexed below: a line with one value too many would
        // otherwise read past the table's end.
        if (values.size() >= limits_.size()) {
            why = "more than " + std::to_string(limits_.size()) + " fields";
            return Kind::refused;
        }
        const Field& field = fields()[values.size()];
        char* end = nullptr;
        errno = 0;
        double v = text.empty() ? 0 : std::strtod(text.c_str(), &end);
        // text.empty() has to be tested first, because end is still null for an empty field and
        // *end would dereference it. isfinite turns away "nan" and "inf", which strtod accepts, so
        // a NaN in a sample can only mean a reading that was held or absent, never one that was
        // sent.
        if (text.empty() || end == text.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v)) {
            why = std::string("field ") + field.name + " is not a number: \"" + text.substr(0, 24) + "\"";
            return Kind::refused;
        }
        // For example, an airspeed_kt of 2500 is over the limit of 2000: it is noted in held and
        // stored as NaN, while the line still counts as a sample.
        if (v < field.low || v > field.high) {
            // One reading out of its range (a speed past the table's
            // limit) is held; the rest of the sample still drives. A
            // clock out of range leaves nothing to place the sample by.
            if (values.size() == time_index_) {
                why = std::string("field ") + field.name + " is out of range: " + number_text(v);
                return Kind::refused;
            }
            held.push_back(std::string(field.name) + " " + number_text(v));
            v = std::nan("");
        }
        values.push_back(v);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // A line with exactly 39 values is taken as the first layout, with or without a header before
    // it, and padded with NaN to the current length. Any other short count is refused below.
    if (values.size() == first_layout_fields) values.resize(limits_.size(), std::nan(""));
    if (values.size() != limits_.size()) {
        why = std::to_string(values.size()) + " fields where the protocol sends " + std::to_string(limits_.size());
        return Kind::refused;
    }
    why.clear();
    for (const std::string& h : held) why += (why.empty() ? "out of range, held: " : ", ") + h;
    // This time is always a finite number within its range, since a bad clock has already refused
    // the line.
    out.time_s = values[time_index_];
    out.values = std::move(values);
    return Kind::sample;
}

const char* link_state_name(LinkState s) {
    switch (s) {
        case LinkState::waiting: return "waiting";
        case LinkState::live: return "live";
        case LinkState::stale: return "stale";
        case LinkState::jumped: return "jumped";
        case LinkState::bad_data: return "bad data";
        case LinkState::ended: return "ended";
    }
    // Reached only by a value outside the enumeration; the switch has no default case.
    return "?";
}

// Resolves names to indexes and variable rows once, so apply needs no lookup by name. A mismatch
// between the tables throws logic_error here, before any data is handled. full_rpm is used as a
// divisor and must not be zero.
ExternalFlight::ExternalFlight(double stale_after_s, double full_rpm) : stale_after_s_(stale_after_s) {
    const auto& names = protocol_fields();
    auto index = [&names](const char* field) {
        auto it = std::find(names.begin(), names.end(), field);
        if (it == names.end()) throw std::logic_error(std::string("flightgear: no field ") + field);
        return static_cast<std::size_t>(it - names.begin());
    };
    for (const Conversion& c : conversions()) {
        std::vector<SimVariable> rows = find_variable(c.variable);
        // With a full_rpm of 2700 the scale is 100 / 2700, so 2160 rpm reads as 80 %.
        if (rows.empty()) throw std::logic_error(std::string("flightgear: no bench variable ") + c.variable);
        // The engine's percent is of the aircraft's own full rpm.
        const double scale = std::string(c.field) == "engine_rpm" ? c.scale / full_rpm : c.scale;
        resolved_.push_back({index(c.field), std::move(rows), scale, c.offset, c.variable});
    }
    // These three are kept apart for the fallback in apply that derives the indicated altitude
    // from the true altitude and the altimeter setting.
    altitude_field_ = index("altitude_ft");
    indicated_altitude_field_ = index("indicated_altitude_ft");
    setting_field_ = index("pressure_inhg");
    status_.message = "waiting for FlightGear";
}

// Takes one raw line, stamped with the bench's time of arrival. Blank lines and headers change
// nothing: they neither count as refused nor end a run of refusals.
void ExternalFlight::offer_line(const std::string& line, double bench_time_s) {
    if (line.empty() || line == "\r") return;
    Sample s;
    std::string why;
    switch (reader_.read(line, s, why)) {
        case LineReader::Kind::header: return;
        case LineReader::Kind::sample:
            offer(s, bench_time_s);
            // Must follow offer, which clears held_; set earlier, the note about readings out of
            // range would be lost before apply could show it.
            held_ = why;
            return;
        case LineReader::Kind::refused:
            // A refused line leaves the last sample and its arrival time alone, so the data keeps
            // ageing while garbage comes in.
            ++status_.refused;
            ++refused_in_a_row_;
            last_refusal_ = why;
            return;
    }
}

// Makes this sample the current one, filling its gaps from the one before. It writes nothing to
// the aircraft; that waits for apply.
void ExternalFlight::offer(const Sample& sample, double bench_time_s) {
    Sample next = sample;
    if (last_) {
        double step = sample.time_s - last_->time_s;
        // The step is measured on FlightGear's clock: going from 10 s to 13.5 s is a jump, and so
        // is any step back, while a repeated time is not. The jump itself is stamped in bench
        // time, since that is the clock apply uses to decide how long to show it.
        if (step < 0 || step > largest_step_s) {
            jumped_at_s_ = bench_time_s;
            status_.message = "FlightGear's clock jumped from " + number_text(last_->time_s) + " s to " +
                              number_text(sample.time_s) + " s (a reset or a new flight): following the new flight";
        }
        // A reading not given keeps the last one given.
        for (std::size_t i = 0; i < next.values.size() && i < last_->values.size(); ++i)
            if (std::isnan(next.values[i])) next.values[i] = last_->values[i];
    }
    last_ = std::move(next);
    // Age is judged by the bench's clock, not the sample's own, so a sender that falls silent can
    // be noticed.
    last_arrival_s_ = bench_time_s;
    // One good sample is enough to leave the bad-data state, and likewise to revive a stream
    // marked as ended below.
    refused_in_a_row_ = 0;
    held_.clear();
    ended_ = false;
    ++status_.samples;
}

// Only sets a mark: the last sample is kept, and the next apply reports the end.
void ExternalFlight::end_of_stream() { ended_ = true; }

// The converted reading of one bench variable, without the heading wrap and the indicated-altitude
// fallback that apply adds. Empty before the first sample, for a variable no conversion drives,
// and for a reading never given.
std::optional<double> ExternalFlight::value(const std::string& variable) const {
    if (!last_) return std::nullopt;
    for (const Resolved& r : resolved_) {
        if (r.variable == variable) {
            double v = last_->values[r.field] * r.scale + r.offset;
            if (std::isnan(v)) return std::nullopt;
            return v;
        }
    }
    return std::nullopt;
}

// Updates the status, then writes the current sample to the aircraft whatever that status is.
// Stale, ended and bad-data links therefore go on writing their last values at each call. Before
// the first sample nothing is written.
void ExternalFlight::apply(SimulatedAircraft& aircraft, double bench_time_s) {
    // The status first: it must never call a held reading live.
    if (!last_) {
        // With no good sample yet, a single refused line is enough for bad_data; once one has
        // arrived it takes three in a row, so one damaged line doesn't disturb a running stream.
        status_.state = refused_in_a_row_ ? LinkState::bad_data : LinkState::waiting;
        status_.message = refused_in_a_row_ ? "FlightGear sends garbage: " + last_refusal_ : "waiting for FlightGear";
        return;
    }
    double age = bench_time_s - last_arrival_s_;
    // The order decides which state wins when several hold. An ended stream also grows old, and a
    // run of garbage lets the last sample age, so both are tested before staleness to report the
    // cause and not just the silence.
    if (ended_) {
        status_.state = LinkState::ended;
        status_.message = "FlightGear's stream ended at its " + number_text(last_->time_s) +
                          " s: the instruments hold its last sample";
    } else if (refused_in_a_row_ >= 3) {
        status_.state = LinkState::bad_data;
        status_.message = "FlightGear sends garbage (" + std::to_string(refused_in_a_row_) +
                          " lines refused in a row): " + last_refusal_ + "; the instruments hold the last good sample";
    } else if (age > stale_after_s_) {
        status_.state = LinkState::stale;
        // Rounded down to a tenth, so the message doesn't overstate the silence: 2.38 s is shown
        // as 2.3.
        status_.message = "no data from FlightGear for " + number_text(std::floor(age * 10) / 10) +
                          " s: the instruments hold the last sample";
    } else if (jumped_at_s_ >= 0 && bench_time_s - jumped_at_s_ < jumped_shown_s) {
        // No message is set here because offer already wrote it, with the two clock readings that
        // only it had.
        status_.state = LinkState::jumped;
    } else {
        status_.state = LinkState::live;
        status_.message = "live: FlightGear at " + number_text(std::round(last_->time_s * 10) / 10) + " s" +
                          (held_.empty() ? "" : " (" + held_ + ")");
    }
    for (const Resolved& r : resolved_) {
        // For example, 1400 degF of exhaust gas gives 777.78 - 17.78 = 760 degC. A NaN reading
        // stays NaN through the arithmetic, which is what the tests below rely on.
        double v = last_->values[r.field] * r.scale + r.offset;
        // A recording of the first layout has no indicated altitude: its
        // true altitude as an altimeter at the recorded setting reads it
        // in standard air.
        if (std::isnan(v) && r.field == indicated_altitude_field_) {
            const double altitude = last_->values[altitude_field_], setting = last_->values[setting_field_];
            // The comparison is false for a NaN setting as well as for zero, which would otherwise
            // be a divisor. Sea level is taken as standard pressure, so a setting below standard
            // makes the result lower than the true altitude.
            if (!std::isnan(altitude) && setting > 0)
                v = indicated_altitude_m(altitude * m_per_ft, setting * hpa_per_inhg, standard_pressure_hpa);
        }
        if (std::isnan(v)) continue;  // never given: the bench's model keeps it
        // Needed for readings sent outside the circle and for blended ones from Recording::at: -10
        // is written as 350.
        if (is_angle(protocol_fields()[r.field])) v = heading_0_360(v);
        set_variable(aircraft, r.rows, v);
    }
}

// The sample at t_s seconds after start_s(), blended linearly between its two neighbours. Times
// outside the recording give the first or last sample unchanged, with its own time; an empty
// recording gives an empty sample. The binary search needs times in rising order, which
// read_recording ensures.
Sample Recording::at(double t_s) const {
    if (samples.empty()) return {};
    double t = start_s() + t_s;
    auto after = std::lower_bound(samples.begin(), samples.end(), t,
                                  [](const Sample& s, double time) { return s.time_s < time; });
    if (after == samples.begin()) return samples.front();
    if (after == samples.end()) return samples.back();
    const Sample& b = *after;
    const Sample& a = *(after - 1);
    double span = b.time_s - a.time_s;
    // Here a.time_s < t <= b.time_s, so f runs from just above 0 to 1. With samples at 10 s and 12
    // s, t = 10.5 gives f = 0.25.
    double f = span > 0 ? (t - a.time_s) / span : 1;
    Sample out;
    out.time_s = t;
    out.values.resize(a.values.size());
    const auto& names = protocol_fields();
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        double va = a.values[i], vb = b.values[i];
        if (is_angle(names[i])) {
            // From 350 to 10 the difference of -340 becomes +20, so halfway gives 360 and not 180.
            // The result may lie outside 0..360; apply wraps it.
            double d = std::remainder(vb - va, 360.0);  // the short way round
            out.values[i] = va + d * f;
        } else {
            // If either neighbour is NaN the blend is NaN too, so a reading first given in sample
            // b appears only once t has passed b.
            out.values[i] = va + (vb - va) * f;
        }
    }
    // Sets the clock column to the very same value as out.time_s, free of the rounding the blend
    // may leave.
    out.values[0] = t;
    return out;
}

// Reads a whole recording, keeping samples with strictly rising times. Refused lines are counted
// and skipped, and only the first is described. Throws runtime_error if the file can't be opened
// or read, is too large, or holds no sample, so a returned recording has at least one.
Recording read_recording(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": " + std::strerror(errno));
    auto too_large = [&path] {
        return std::runtime_error(path + ": larger than " + std::to_string(largest_recording >> 20) +
                                  " MiB, more than a recording the bench replays");
    };
    std::error_code ec;
    // Turns away an oversized regular file before reading it. Something that isn't a regular file,
    // such as a pipe, passes here and is stopped by the byte count in next_line. The error_code
    // overloads don't throw, and a size that couldn't be obtained is ignored through !ec.
    if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > largest_recording && !ec)
        throw too_large();
    Recording r;
    r.source = path;
    LineReader reader;
    std::string line;
    std::size_t number = 0;
    std::uint64_t size = 0;
    // One line at a time, never more of it than a sample's longest: a line
    // without an end takes no more memory than that.
    auto next_line = [&]() {
        // Returns false only when the input ends before any byte is read, so an empty line and a
        // last line without a newline both still count as lines.
        line.clear();
        bool any = false, too_long = false;
        for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
            any = true;
            if (++size > largest_recording) throw too_large();
            if (c == '\n') break;
            // The line may grow to one byte over the longest, just enough for the reader to see
            // that it is too long; further bytes are read and counted but not stored.
            if (line.size() <= LineReader::longest_line) line += static_cast<char>(c);
            else too_long = true;
        }
        (void)too_long;  // the reader refuses a line over the longest
        return any;
    };
    while (next_line()) {
        // Counted before blank lines are skipped, so the number in first_refusal matches the line
        // in the file.
        ++number;
        if (line.empty()) continue;
        Sample s;
        std::string why;
        switch (reader.read(line, s, why)) {
            case LineReader::Kind::header: break;
            case LineReader::Kind::sample:
                // A recording's clock only goes forward; a sample from the
                // past (the simulator reset) starts nothing new here. A
                // reading out of range keeps the one before.
                if (r.samples.empty() || s.time_s > r.samples.back().time_s) {
                    // The gaps are filled from the last sample kept, so after this a NaN remains
                    // only where no earlier sample gave that reading either.
                    if (!r.samples.empty())
                        for (std::size_t i = 0; i < s.values.size(); ++i)
                            if (std::isnan(s.values[i])) s.values[i] = r.samples.back().values[i];
                    r.samples.push_back(std::move(s));
                }
                break;
            case LineReader::Kind::refused:
                ++r.refused;
                if (r.first_refusal.empty()) r.first_refusal = path + ":" + std::to_string(number) + ": " + why;
                break;
        }
    }
    // get() returns end-of-file for a read error as well; without this check a failed read would
    // pass for a shorter recording.
    if (in.bad()) throw std::runtime_error(path + ": " + std::strerror(errno));
    if (r.samples.empty())
        throw std::runtime_error(path + ": no FlightGear sample" + (r.first_refusal.empty() ? "" : " (" + r.first_refusal + ")"));
    return r;
}

// One time serves as both the position in the recording and the bench's clock, so an offered
// sample has age zero when it is applied. Past the end nothing more is offered, and the last
// sample stays in place with the state ended.
void RecordingPlayer::operator()(SimulatedAircraft& aircraft, double time_s) {
    if (time_s <= recording_.duration_s()) flight_.offer(recording_.at(time_s), time_s);
    else flight_.end_of_stream();
    flight_.apply(aircraft, time_s);
    // Logs the first call and then just the changes of state; a message that changes within one
    // state, like the running time of a live link, adds no entry.
    if (!started_ || flight_.status().state != last_) {
        started_ = true;
        last_ = flight_.status().state;
        changes_.push_back(number_text(std::round(time_s * 10) / 10) + " s: " + flight_.status().message);
    }
}

// Writes the scenario as JSON text and passes it through parse_scenario, the recording's source
// serving as its name.
Scenario replay_scenario(const Recording& recording) {
    // Rounded down to a tenth so the scenario can't outlast the recording, which would end the
    // stream: 125.47 s becomes 125.4, with snapshots at 0, 30, 60, 90 and 120.
    const double duration = std::floor(recording.duration_s() * 10) / 10;
    // The source is a path and may hold quotes or backslashes, which would break the JSON if not
    // escaped.
    std::string json = "{\"name\": \"FlightGear flight " + json_escape(recording.source) + "\",\n";
    json += " \"description\": \"A flight FlightGear recorded, replayed into the bench: FlightGear gives the "
            "attitude, speeds, heights, heading, engine and radios; the bench's model the rest.\",\n";
    json += " \"duration\": " + number_text(duration) + ",\n \"snapshots\": [";
    // Empty for the first snapshot and a comma from then on, as JSON allows no comma at the start
    // or end of a list.
    const char* sep = "";
    for (double t = 0; t <= duration; t += 30) {
        json += sep + std::string("{\"at\": ") + number_text(t) + ", \"label\": \"FlightGear " + number_text(t) + " s\"}";
        sep = ", ";
    }
    // Powered and running, as the recorded aircraft is in flight.
    json += "],\n \"events\": [\n"
            "  {\"at\": 0, \"note\": \"In flight with FlightGear\", \"set\": {\"avionics_master\": 1, "
            "\"engine1_fuel_on\": 1, \"engine2_fuel_on\": 1, \"generator1_switch\": 1, \"generator2_switch\": 1, "
            "\"collective\": 0.5, \"gear_down\": 1, \"load_factor_g\": 1}},\n"
            "  {\"at\": 0.2, \"note\": \"Battery on\", \"click\": [\"powerplant!Battery_Switch\", "
            "\"veska_mainpanel!Acumulator_Switch\"], \"area\": 0, \"otherwise_key\": \"toggle_master_battery\"},\n"
            // The navigation set's compass to magnetic correction, which
            // aligns its card with the heading (it starts in gyro mode).
            "  {\"at\": 1, \"note\": \"Compass to magnetic correction\", \"click\": \"navcompass!PultGMK\", \"area\": 5},\n"
            "  {\"at\": 0.5, \"set\": {\"engine1_starter_s\": 40, \"engine2_starter_s\": 40}}\n ]}\n";
    return parse_scenario(json, recording.source);
}

}  // namespace bench::flightgear
